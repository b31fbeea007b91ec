/*
 * Reads the taxpayer's NIP and REGON from the header of the document tree and reports each one
 * that is filled in but invalid. The two are judged independently, so one file can bring both
 * errors.
 */
#include "extra_checks/subject.h"

#include "extra_checks/fields.h"
#include "extra_checks/regon.h"
#include "model/element.h"
#include "platform/text.h"

#include <string>
#include <utility>

namespace veltrona::extra_checks::detail {

namespace {

constexpr const char* NIP_PATH = "Podmiot1 → IdentyfikatorPodmiotu → NIP";
constexpr const char* REGON_PATH = "Podmiot1 → IdentyfikatorPodmiotu → REGON";

// The finding is placed at the enclosing identifiers element, and the path both fills field_path
// and opens the message.
void _add_identifier_error(model::FileResult& result, model::Element identifiers, const model::FindingKind& kind,
                           const char* path, const std::string& value, const char* complaint) {
    model::IssueDetails details = at_element(identifiers);
    details.field_path = path;
    details.field_value = value;
    result.add(kind, std::string(path) + ": " + platform::quoted(value) + "; " + complaint, std::move(details));
}

}  // namespace

void check_subject(model::Element root, model::FileResult& result, NipTest valid_nip) {
    model::Element identifiers = model::child_element(model::child_element(root, "Podmiot1"), "IdentyfikatorPodmiotu");
    // A missing identifiers element is passed over without a finding.
    if (identifiers == nullptr) return;
    const auto [nip_element, regon_element] = first_children<2>(identifiers, {"NIP", "REGON"});
    const std::string nip = text_of(nip_element);
    const std::string regon = text_of(regon_element);
    if (!nip.empty() && !valid_nip(nip)) {
        _add_identifier_error(result, identifiers, model::finding::NIEPOPRAWNY_NIP_PODMIOTU, NIP_PATH, nip,
                              "niepoprawny polski NIP (format lub suma kontrolna).");
    }
    // For 123456789 the weighted sum of the first eight digits is 192, and 192 mod 11 is 5, not
    // the final 9, so it is reported; 123456785 would pass.
    if (!regon.empty() && !valid_regon(regon)) {
        _add_identifier_error(result, identifiers, model::finding::NIEPOPRAWNY_REGON_PODMIOTU, REGON_PATH, regon,
                              "niepoprawna dlugosc lub cyfra kontrolna REGON.");
    }
}

}  // namespace veltrona::extra_checks::detail
