#pragma once
// What the accounting audit collects in its one walk over the document: the chart of
// accounts (first record of each code), the posting totals per account and the accounts
// with unreadable postings.

#include "platform/compact_string_map.h"
#include "platform/decimal.h"

#include "model/element.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace veltrona::accounting {

using Amount = std::optional<platform::Decimal>;

// The amount fields of an account record, S_4 to S_11.
enum class Field { S_4, S_5, S_6, S_7, S_8, S_9, S_10, S_11 };
inline constexpr std::array<std::string_view, 8> FIELD_NAMES = {"S_4", "S_5", "S_6", "S_7",
                                                                "S_8", "S_9", "S_10", "S_11"};
inline std::string_view field_name(Field field) {
    return FIELD_NAMES[static_cast<std::size_t>(field)];
}

struct AccountRecord {
    std::string code;          // S_1
    std::optional<long> line;  // line of the account element
    std::string parent;        // S_3, trimmed; empty for a top account
    std::string tag;           // S_12_3, upper-cased
    std::string tag_kr;        // S_12_1, upper-cased
    std::string name;          // S_2, for the workbook's chart
    std::string tag_2;         // S_12_2, for the workbook's chart
};

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <class Value>
using StringMap = std::unordered_map<std::string, Value, StringHash, std::equal_to<>>;
using StringSet = std::unordered_set<std::string, StringHash, std::equal_to<>>;

// Accounts in document order of their first record; the position of an account is its
// index everywhere in the audit. The amounts S_4..S_11 are kept in one shared pool, so a
// chart of a million accounts with few amounts stays small.
class AccountRegister {
public:
    // Adds the account unless its code is already registered; true when added.
    bool add(AccountRecord record, const std::array<Amount, 8>& values);
    void reserve(std::size_t count);
    std::optional<std::size_t> find(std::string_view code) const;
    bool contains(std::string_view code) const { return index_.find(code) != index_.end(); }

    const AccountRecord& operator[](std::size_t index) const { return accounts_[index]; }
    std::size_t size() const { return accounts_.size(); }
    // The amount of a field, or null when the field was absent, empty or unreadable.
    const platform::Decimal* value(std::size_t index, Field field) const;

private:
    static constexpr std::uint32_t NO_AMOUNT = 0xFFFFFFFF;
    std::vector<AccountRecord> accounts_;
    std::vector<std::array<std::uint32_t, 8>> slots_;  // per account, a place in amounts_ or NO_AMOUNT
    std::vector<platform::Decimal> amounts_;
    StringMap<std::size_t> index_;
};

struct PostingTotals {
    platform::Decimal debit;   // Wn, from 0
    platform::Decimal credit;  // Ma, from 0
};

// The postings of one Z_3 code.
struct CodePostings {
    PostingTotals totals;     // of its readable postings
    bool readable = false;    // at least one posting could be read
    bool unreadable = false;  // at least one posting had an unreadable amount
};

struct Ledger {
    AccountRegister accounts;
    // Per Z_3, accounts outside the chart too, each code looked up once per posting.
    platform::CompactStringMap<CodePostings> postings;
    std::size_t codes_with_readable_postings = 0;

    // The totals of a registered account's readable postings; null when it has none.
    const PostingTotals* own_totals(std::size_t account) const { return own_totals_[account]; }
    // True when at least one posting of a registered account could not be read.
    bool has_unreadable_posting(std::size_t account) const { return has_unreadable_[account]; }

    // Looks up the postings of every registered account once, after the walk.
    void resolve_accounts();

private:
    std::vector<const PostingTotals*> own_totals_;
    std::vector<bool> has_unreadable_;
};

// Line of an element's start tag; no value when unknown or when there is no element.
std::optional<long> line_of(model::Element element);

// A debit and credit pair of fields: an empty or absent field is 0, a field that cannot
// be read gives no value for its side.
std::pair<Amount, Amount> debit_credit(model::Element element, std::string_view debit_field,
                                        std::string_view credit_field);

// A posting's fields as the audit reads them: Z_3 trimmed (a view into the posting's
// record) and the amounts of Z_4 and Z_7 as debit_credit gives them.
struct PostingFields {
    model::Element posting;
    std::string_view code;
    Amount debit;
    Amount credit;
};
PostingFields read_posting(model::Element posting);

// The gathering one element at a time, in document order: an account
// record is registered at once, a posting added to its account's totals (`read`: its
// fields when the caller read them already). A journal entry is not kept; the caller is
// told and checks it itself.
enum class LedgerElement { other, journal_entry, new_account };
LedgerElement note_ledger_element(model::Element element, Ledger& ledger, const PostingFields* read = nullptr);

// The codes of the off-balance accounts of a whole document, gathered in a reading ahead
// of the audit: as the register decides, the first record of a code counts.
class OffBalanceCodes {
public:
    // One element: only account records count.
    void note(model::Element element);
    // The accounts a register already holds, as if their records had been noted.
    void note_registered(const AccountRegister& accounts);
    const StringSet& codes() const { return off_balance_; }

private:
    StringSet seen_;
    StringSet off_balance_;
};

}  // namespace veltrona::accounting
