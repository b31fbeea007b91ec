/*
 * Feeds the elements of a document to a ledger and checks journal entries as they are met, then
 * runs the checks that need the complete chart. The document may come as one tree or as several
 * subtrees, because one State carries the ledger, the entry checker and its findings from call to
 * call. Entry findings wait there until the end, so that they follow those of the chart. Finishing
 * comes after the last walk and fills the figures that construction placed in the result.
 */
#include "accounting/audit.h"

#include "accounting/balance_overview.h"
#include "accounting/chart_figures.h"
#include "accounting/hierarchy.h"
#include "accounting/journal_checks.h"
#include "accounting/period.h"
#include "accounting/reconciliation.h"
#include "accounting/register.h"
#include "model/element.h"
#include "model/tax_marks.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace veltrona::accounting {
namespace {

// The figures before the audit counts anything.
model::AuditFigures _new_figures(const AccountingOptions& options) {
    model::AuditFigures figures;
    // Both flags say that a source was named in the options, not that it could be read.
    figures.mapa_pd = !options.pd_map_source.empty();
    figures.oczekiwane_rpd = !options.rpd_expected_source.empty();
    figures.tolerancja = options.tolerance.to_string();
    return figures;
}

}  // namespace

struct AccountingAudit::State {
    explicit State(const AccountingOptions* given) : options(given != nullptr ? *given : AccountingOptions()) {}
    AccountingOptions options;
    Ledger ledger;
    std::optional<JournalEntryChecks> entries;  // from the first journal entry on
    model::FileResult entry_findings;            // the journal entries' findings
    EntryCounts entry_counts;                   // ... and how many were checked or skipped
    std::exception_ptr entry_failure;           // what stopped the journal step, if anything
    // The direct postings of the last journal entry, read once for its check and for the
    // ledger, and how many of them the walk has reached.
    std::vector<PostingFields> entry_postings;
    std::size_t postings_reached = 0;
};

// The options are copied into State, but the result, the header and the off-balance set are held
// by reference or pointer, so these three must outlive the audit.
AccountingAudit::AccountingAudit(model::FileResult& result, const AccountingOptions* options,
                                 const std::optional<model::HeaderData>& header, const StringSet* known_off_balance)
    : result_(result), header_(header), state_(std::make_unique<State>(options)), known_off_balance_(known_off_balance) {
    result_.reconciliation.clear();
    result_.tax_summary.clear();
    result_.audit = _new_figures(state_->options);
}

// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares that type.
AccountingAudit::~AccountingAudit() = default;

void AccountingAudit::walk(model::Element top) {
    State& state = *state_;
    // Postings left from the last entry of an earlier walk must not be matched against elements of
    // this one.
    state.entry_postings.clear();
    state.postings_reached = 0;
    model::for_each_element(top, [&](model::Element element) {
        const PostingFields* read = nullptr;
        // Direct postings are met in the order they were read, so one counter is enough to pair
        // them. With two postings read, the first match moves the counter to 1 and the second to
        // 2; from then on 2 < 2 fails and the ledger gets null until the next entry refills the
        // list.
        if (state.postings_reached < state.entry_postings.size() &&
            state.entry_postings[state.postings_reached].posting == element)
            read = &state.entry_postings[state.postings_reached++];
        switch (note_ledger_element(element, state.ledger, read)) {
        case LedgerElement::journal_entry:
            read_entry_postings(element);
            journal_entry(element);
            break;
        case LedgerElement::new_account: {
            const AccountRegister& accounts = state_->ledger.accounts;
            // Matters only once the checker exists and no set was gathered ahead: entries already
            // checked could not know this account. The account just registered is the last one in
            // the register.
            if (state_->entries && known_off_balance_ == nullptr &&
                model::is_off_balance_mark(accounts[accounts.size() - 1].tag))
                out_of_order_ = true;
            break;
        }
        case LedgerElement::other:
            break;
        }
    });
}

const AccountRegister& AccountingAudit::registered_accounts() const {
    return state_->ledger.accounts;
}

void AccountingAudit::read_entry_postings(model::Element entry) {
    State& state = *state_;
    state.entry_postings.clear();
    state.postings_reached = 0;
    for (model::Element child = entry.first_child(); child; child = child.next_sibling()) {
        if (child.has_name("KontoZapis")) state.entry_postings.push_back(read_posting(child));
    }
}

void AccountingAudit::journal_entry(model::Element entry) {
    State& state = *state_;
    // After one failure no further entry is checked, while walk still feeds the ledger.
    if (state.entry_failure) return;
    // Over the whole document the step runs after the walk; an error in it stops the step
    // but not the gathering, and surfaces after the chart's findings.
    try {
        // The checker is built at the first entry and reused afterwards, so the header is not read
        // for it before then.
        if (!state.entries && known_off_balance_ != nullptr) {
            state.entries.emplace(*known_off_balance_, read_period(header_), state.options);
        } else if (!state.entries) {
            state.entries.emplace(state.ledger.accounts, read_period(header_), state.options);
        }
        state.entries->check(entry, state.entry_postings, state.entry_findings, state.entry_counts);
    } catch (const std::exception&) {
        state.entry_failure = std::current_exception();
    }
}

void AccountingAudit::finish(model::Element root) {
    State& state = *state_;
    Ledger& ledger = state.ledger;
    // The counts, the hierarchy and the checks below read the ledger as this call leaves it, so it
    // stays first.
    ledger.resolve_accounts();
    model::AuditFigures& figures = *result_.audit;
    figures.kont = static_cast<std::int64_t>(ledger.accounts.size());
    figures.kont_z_ksiegowaniami = static_cast<std::int64_t>(ledger.codes_with_readable_postings);

    const Hierarchy hierarchy(ledger.accounts);
    check_structure(ledger.accounts, hierarchy, result_);
    check_cycles(ledger.accounts, hierarchy, result_);

    const AuditPeriod period = read_period(header_);
    figures.pelny_rok_obrotowy = period.full_fiscal_year;
    figures.rok_podatkowy_zgodny_z_okresem = period.full_tax_year;

    check_accounts(ledger, hierarchy, period.full_fiscal_year, state.options.tolerance, result_);
    check_parents(ledger, hierarchy, state.options.tolerance, result_);
    // Failed accounts are marked from the reconciliation rows already in the result, so rows added
    // after this call would not be reflected in the overview.
    result_.balances = balance_overview(ledger.accounts, result_);
    if (state.options.chart_rows) {
        fill_chart_table(ledger, hierarchy, result_.chart);
    } else {
        // Clears any table that a reused result still holds.
        result_.chart = model::ChartTable();
    }

    for (auto issues = state.entry_findings.iter_all_issues(); auto issue = issues.next();) {
        result_.add(std::move(*issue));
    }
    figures.sprawdzone_dekrety = state.entry_counts.sprawdzone_dekrety;
    figures.pomiete_dekrety_pozabilansowe = state.entry_counts.pomiete_dekrety_pozabilansowe;
    // Thrown only now, so the chart's findings, the entry findings gathered before the failure and
    // the counts are already in the result; the closing journal checks are then skipped.
    if (state.entry_failure) std::rethrow_exception(state.entry_failure);
    finish_journal_checks({ledger, hierarchy, period, model::child_element(root, "RPD"), state.options}, result_);
}

void run_accounting_audit(model::Element root, model::FileResult& result, const AccountingOptions* options) {
    OffBalanceCodes off_balance;
    // A first pass gathers the off-balance codes of the whole tree, so an entry standing before
    // such an account is still checked with it, and out_of_order_ stays false.
    model::for_each_element(root, [&](model::Element element) { off_balance.note(element); });
    AccountingAudit audit(result, options, result.header, &off_balance.codes());
    audit.walk(root);
    audit.finish(root);
}

}  // namespace veltrona::accounting
