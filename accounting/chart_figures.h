#pragma once
// The chart of accounts with the audit's recomputed figures, for the workbook.

#include "accounting/hierarchy.h"
#include "accounting/register.h"
#include "model/chart_table.h"

namespace veltrona::accounting {

// Replaces the table by one row per registered account in register order: its fields, the sums of its own
// postings, the differences of a leaf's turnovers from them and the balance equation.
void fill_chart_table(const Ledger& ledger, const Hierarchy& hierarchy, model::ChartTable& table);

}  // namespace veltrona::accounting
