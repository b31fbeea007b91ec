#pragma once
// Reconciliation of the chart of accounts with itself and with the postings: the balance
// equation of each account, whole-year turnovers, leaf turnovers against their postings,
// and each parent's turnovers and balances against its direct children.

#include "accounting/hierarchy.h"
#include "accounting/register.h"
#include "model/result.h"
#include "platform/decimal.h"

#include <optional>
#include <string>
#include <string_view>

namespace veltrona::accounting {

// The number of reconciliation rows a result keeps in memory; later rows are spooled.
inline constexpr std::size_t MAX_DETAIL_ROWS = model::MAX_RECONCILIATION_ROWS;

// Hands one reconciliation row (konto, test, pole, w_xml, wyliczone, roznica, wiersz) to the result.
void add_detail(model::FileResult& result, std::string_view field, const std::string& account, std::string_view test,
                 const platform::Decimal& reported, const platform::Decimal& calculated, std::optional<long> line);

// The net closing balance S_10 - S_11 that a file states and S_4 - S_5 + S_8 - S_9 computed
// from it; no value unless all six fields have one.
struct NetBalance {
    platform::Decimal stated;
    platform::Decimal computed;
};
std::optional<NetBalance> balance_equation(const AccountRegister& accounts, std::size_t index);

// Every account in register order: balance equation, whole-year turnovers (only when the
// file covers exactly the fiscal year), then, for leaves, the turnovers against the postings.
void check_accounts(const Ledger& ledger, const Hierarchy& hierarchy, bool full_fiscal_year,
                    const platform::Decimal& tolerance, model::FileResult& result);

// Every parent in the order of its first child: its turnovers and, when it has no postings
// of its own, its balances against the sums over its direct children.
void check_parents(const Ledger& ledger, const Hierarchy& hierarchy, const platform::Decimal& tolerance,
                   model::FileResult& result);

}  // namespace veltrona::accounting
