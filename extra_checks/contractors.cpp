/*
 * Looks at one contractor record per call: counts records whose three fields repeat an earlier
 * one, and warns when just one of the two tax fields is filled. The set of triples lives in the
 * object, so one instance has to see all records of a document.
 */
#include "extra_checks/contractors.h"

#include "extra_checks/fields.h"
#include "platform/text.h"

#include <array>
#include <string_view>
#include <utility>

namespace veltrona::extra_checks::detail {

void ContractorChecks::check(model::Element contractor, model::FileResult& result) {
    const auto [t1_element, t2_element, t3_element] = first_children<3>(contractor, {"T_1", "T_2", "T_3"});
    const std::string t1 = text_of(t1_element);
    const std::string t2 = text_of(t2_element);
    const std::string t3 = text_of(t3_element);

    // Element text never holds a NUL character, so it separates the three fields unambiguously.
    std::string triple = t1;
    triple += '\0';
    triple += t2;
    triple += '\0';
    triple += t3;
    // insert reports false for a triple already held, so three equal records count as two repeats.
    if (!seen_triples_.insert(std::move(triple)).second) ++repeated_records_;

    if (t2.empty() != t3.empty()) {
        result.add(model::finding::NIEPELNE_DANE_PODATKOWE_KONTRAHENTA,
                   "Kontrahent T_1=" + platform::quoted(t1) + ": T_2=" + platform::quoted(t2) +
                       ", T_3=" + platform::quoted(t3) +
                       ". Kod kraju i numer podatkowy zwykle podaje sie razem; zweryfikuj, czy brak jest "
                       "uzasadniony.",
                   at_element(contractor));
    }
}

}  // namespace veltrona::extra_checks::detail
