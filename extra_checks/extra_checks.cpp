#include "extra_checks/extra_checks.h"

#include "core/element.h"
#include "extra_checks/account_names.h"
#include "extra_checks/contractors.h"
#include "extra_checks/dates.h"
#include "extra_checks/journal.h"
#include "extra_checks/subject.h"

#include <optional>
#include <string_view>

namespace veltrona::extra_checks {

namespace {

constexpr const char* STATISTICS_KEY = "kontrole_dodatkowe";
constexpr const char* NUMBERING_NOTE =
    "Z_1 nie musi byc globalnie unikalne; D_1 tekstowe nie jest oceniane pod katem luk";

}  // namespace

void check_extra_xml(const xmlNode* root, core::FileResult& result, NipTest valid_nip) {
    detail::check_subject(root, result, valid_nip);

    const std::optional<Date> creation_date = _creation_date(root);
    // Created before the walk so that it exists, empty, even when a check fails midway;
    // the keys already in the map (the accounting audit's) stay as they are.
    if (!result.accounting.contains(STATISTICS_KEY)) result.accounting[STATISTICS_KEY] = core::Json::object();

    detail::ContractorChecks contractors;
    detail::JournalChecks journal(creation_date);
    core::for_each_element(root, [&](const xmlNode* element) {
        const std::string_view name = core::localname(element);
        if (name == "Kontrahent") {
            contractors.check(element, result);
        } else if (detail::is_account_element(name)) {
            detail::check_account_name(element, result);
        } else if (name == "Dziennik") {
            journal.check(element, result);
        }
    });
    journal.report_numbering_gaps(result);

    core::Json& statistics = result.accounting[STATISTICS_KEY];
    statistics["sprawdzone_dzienniki"] = journal.entries();
    statistics["sprawdzone_zapisy_Z1"] = journal.postings();
    statistics["identyczne_rekordy_kontrahentow"] = contractors.repeated_records();
    statistics["uwaga_o_numeracji"] = NUMBERING_NOTE;
}

}  // namespace veltrona::extra_checks
