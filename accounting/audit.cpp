#include "accounting/audit.h"

#include "accounting/hierarchy.h"
#include "accounting/journal_checks.h"
#include "accounting/period.h"
#include "accounting/reconciliation.h"
#include "accounting/register.h"
#include "core/element.h"

#include <cstdint>

namespace veltrona::accounting {
namespace {

// The statistics map with its first keys in the order the report lists them.
core::Json _new_accounting_map(const AccountingOptions& options) {
    core::Json map = core::Json::object();
    for (const char* counter : {"kont", "kont_koncowych", "kont_z_ksiegowaniami", "sprawdzone_obroty",
                                "pomiete_obroty", "sprawdzone_salda", "sprawdzone_syntetyki", "sprawdzone_dekrety",
                                "pomiete_dekrety_pozabilansowe", "niepokazane_roznice"}) {
        map[counter] = std::int64_t{0};
    }
    map["mapa_pd"] = !options.pd_map_source.empty();
    map["oczekiwane_rpd"] = !options.rpd_expected_source.empty();
    map["tolerancja"] = options.tolerance.to_string();
    return map;
}

}  // namespace

void run_accounting_audit(const xmlNode* root, core::FileResult& result, const AccountingOptions* options) {
    const AccountingOptions defaults;
    const AccountingOptions& used = options != nullptr ? *options : defaults;
    result.reconciliation.clear();
    result.tax_summary.clear();
    result.accounting = _new_accounting_map(used);
    const xmlNode* rpd = core::_child(root, "RPD");

    const Ledger ledger = collect_ledger(root);
    result.accounting["kont"] = static_cast<std::int64_t>(ledger.accounts.size());
    result.accounting["kont_z_ksiegowaniami"] = static_cast<std::int64_t>(ledger.postings.size());

    const Hierarchy hierarchy(ledger.accounts);
    check_structure(ledger.accounts, hierarchy, result);
    check_cycles(ledger.accounts, hierarchy, result);

    const AuditPeriod period = read_period(result.metadata);
    result.accounting["pelny_rok_obrotowy"] = period.full_fiscal_year;
    result.accounting["rok_podatkowy_zgodny_z_okresem"] = period.full_tax_year;

    check_accounts(ledger, hierarchy, period.full_fiscal_year, used.tolerance, result);
    check_parents(ledger, hierarchy, used.tolerance, result);
    run_journal_checks({ledger, hierarchy, period, rpd, used}, result);
}

}  // namespace veltrona::accounting
