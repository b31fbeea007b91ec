#pragma once
// The last steps of the accounting audit: journal entries (repeated numbers, dates outside
// the period, unbalanced entries), tax marks against the control map, RPD fields against
// the expected values, and the tax summary rows that set marked turnovers beside RPD.

#include "accounting/hierarchy.h"
#include "accounting/options.h"
#include "accounting/period.h"
#include "accounting/register.h"
#include "model/result.h"
#include "platform/compact_string_map.h"

#include "model/element.h"

#include <cstdint>
#include <span>
#include <string>

namespace veltrona::accounting {

struct JournalInput {
    const Ledger& ledger;
    const Hierarchy& hierarchy;
    const AuditPeriod& period;
    model::Element rpd;  // the root's first RPD child, or null
    const AccountingOptions& options;
};

// How many journal entries were tested for balance and how many skipped as off-balance.
struct EntryCounts {
    std::int64_t sprawdzone_dekrety = 0;
    std::int64_t pomiete_dekrety_pozabilansowe = 0;
};

// The journal step one entry at a time: repeated numbers, dates outside the period and
// unbalanced entries; entries are given in document order.
class JournalEntryChecks {
public:
    JournalEntryChecks(const AccountRegister& accounts, const AuditPeriod& period, const AccountingOptions& options);
    // With the off-balance accounts of the whole document known beforehand.
    JournalEntryChecks(StringSet off_balance_accounts, const AuditPeriod& period, const AccountingOptions& options);
    // `postings`: the fields of the entry's direct KontoZapis children, in order.
    void check(model::Element entry, std::span<const PostingFields> postings, model::FileResult& result,
               EntryCounts& counts);

private:
    AuditPeriod period_;
    const AccountingOptions& options_;
    StringSet off_balance_accounts_;
    // (D_2, D_1) -> line of the first entry with that pair.
    platform::CompactStringMap<std::optional<long>> first_seen_;
    std::string pair_;  // the key of the current entry, its memory reused
};

// The steps after the journal: control map, expected RPD values, tax summary, grupy_pd.
void finish_journal_checks(const JournalInput& input, model::FileResult& result);

}  // namespace veltrona::accounting
