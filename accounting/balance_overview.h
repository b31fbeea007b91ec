#pragma once
// The closing balances the report draws: out of a whole chart of accounts, the accounts with
// the largest balances and the largest of those whose reconciliation failed.

#include "accounting/register.h"
#include "model/result.h"

#include <cstddef>

namespace veltrona::accounting {

// Accounts drawn for the size of their balance, and at most as many more whose reconciliation failed.
inline constexpr std::size_t DRAWN_LARGEST_BALANCES = 20;
inline constexpr std::size_t DRAWN_FAILED_BALANCES = 20;

// The balances of `accounts` (S_10 - S_11, an absent side counting 0; an account without
// either has none) with the accounts that the reconciliation rows of `result` name marked.
model::BalanceOverview balance_overview(const AccountRegister& accounts, const model::FileResult& result);

}  // namespace veltrona::accounting
