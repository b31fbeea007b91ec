#pragma once
// The accounting audit of one document: the chart of accounts against itself and against
// the postings, then the journal, tax-mark and RPD steps with the tax summary rows.

#include "accounting/options.h"
#include "accounting/register.h"
#include "model/result.h"

#include "model/element.h"

#include <exception>
#include <memory>

namespace veltrona::accounting {

// The audit of a whole tree at once, through AccountingAudit below. Replaces
// result.audit, result.reconciliation and result.tax_summary and adds findings; the
// period comes from result.header. Without options the defaults are used (tolerance 0,
// no control inputs).
void run_accounting_audit(model::Element root, model::FileResult& result, const AccountingOptions* options = nullptr);

// The same audit over a document read in parts, with the same findings, rows and
// statistics: every element in document order (a whole subtree at a time), then the end.
// Journal entries are checked as they come, against the chart of accounts read so far and
// the period of `header` (filled before the first entry comes); their
// findings keep their place after the chart's and postings' findings.
class AccountingAudit {
public:
    // `known_off_balance`: the off-balance accounts of the whole document, when a reading
    // ahead gathered them; entries are then checked against them wherever the accounts stand.
    AccountingAudit(model::FileResult& result, const AccountingOptions* options,
                    const std::optional<model::HeaderData>& header,
                    const StringSet* known_off_balance = nullptr);
    ~AccountingAudit();
    AccountingAudit(const AccountingAudit&) = delete;
    AccountingAudit& operator=(const AccountingAudit&) = delete;

    void walk(model::Element top);
    // The root holds its first RPD child.
    void finish(model::Element root);
    // True when an off-balance account came after the first journal entry, which the
    // entries before it were checked without: the document must be audited whole.
    bool out_of_order() const { return out_of_order_; }
    // The chart of accounts registered so far.
    const AccountRegister& registered_accounts() const;

private:
    struct State;
    // The fields of the entry's direct postings, for its check and then for the ledger.
    void read_entry_postings(model::Element entry);
    void journal_entry(model::Element entry);

    model::FileResult& result_;
    const std::optional<model::HeaderData>& header_;
    std::unique_ptr<State> state_;
    const StringSet* known_off_balance_;
    bool out_of_order_ = false;
};

}  // namespace veltrona::accounting
