#pragma once
// The chart of accounts (ZOiS7 records) of a generated document: three levels of
// accounts, the top ones named after an account class that decides the statement mark
// (S_12_1), the tax marks of the leaves (S_12_3) and on which side the opening balance
// stands. Classes with off-balance tax marks (PD1_PB, PD4_PB_2, ...) carry S_12_1 INNE.
// Journal postings go to leaves only; parents carry the sums of their children.

#include "bench/support/jpk_text.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace veltrona::bench {

enum class OpeningSide { none, debit, credit };

struct AccountClass {
    std::string_view name;
    std::string_view statement_mark;  // S_12_1, from the ZOiS7 list
    std::size_t tax_mark_count;       // how many of tax_marks are used
    std::array<std::string_view, 4> tax_marks;  // S_12_3 of the leaves in turn; "" for none
    OpeningSide opening;
};

inline constexpr std::size_t NO_PARENT = std::numeric_limits<std::size_t>::max();

struct Account {
    std::string code;
    std::string name;
    std::size_t parent = NO_PARENT;
    const AccountClass* kind = nullptr;
    std::string_view tax_mark;        // S_12_3; leaves only, may be empty
    bool leaf = true;
    std::int64_t opening_debit = 0;   // S_4
    std::int64_t opening_credit = 0;  // S_5
    std::int64_t debit = 0;           // S_6, turnover of the file's period
    std::int64_t credit = 0;          // S_7
    std::int64_t earlier_debit = 0;   // turnover of the year before the period: S_8 = S_6 + this
    std::int64_t earlier_credit = 0;  // S_9 = S_7 + this
    std::int64_t closing_debit = 0;   // S_10
    std::int64_t closing_credit = 0;  // S_11
};

struct Chart {
    std::vector<Account> accounts;  // depth first: every parent before its children
    std::vector<std::size_t> leaves;
    std::vector<std::size_t> balance_leaves;      // the leaves of balanced entries
    std::vector<std::size_t> off_balance_leaves;  // leaves with an off-balance tax mark
};

// `count` accounts (at least 3): about 1/40 of them top accounts (at most 900), 1/8 middle
// ones, the rest leaves with random opening balances. There is always a balance leaf;
// off-balance leaves exist once there are at least 3 top accounts (120 accounts).
Chart make_chart(std::uint32_t count, Random& random);

// Closing balances of the leaves from their opening balances and turnovers; every
// parent then receives the sums of its children's amounts.
void roll_up(Chart& chart);

// Moves a rolled-up chart on to the next period of the year: the leaves' turnovers so far
// become the earlier turnover, the period's start at 0, and the parents' sums are cleared
// for the next roll_up.
void start_next_period(Chart& chart);

// S_8 and S_9: the turnover of the year up to the period's end.
inline std::int64_t cumulative_debit(const Account& account) { return account.earlier_debit + account.debit; }
inline std::int64_t cumulative_credit(const Account& account) { return account.earlier_credit + account.credit; }

void append_account(std::string& out, const Account& account, const Tags& tags);

}  // namespace veltrona::bench
