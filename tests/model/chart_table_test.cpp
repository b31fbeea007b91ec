// The chart rows of a result: the first ones in memory, the rest spooled, all read back in
// the order added, as often as asked, and kept when the table moves.

#include "model/chart_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrona::model {
namespace {

// The same index gives an equal row each time, so a test can add one and keep another to compare.
// The remainders of i decide which fields are empty: row 0 has no line, row 1 has no name.
ChartRow row_number(std::size_t i) {
    ChartRow row;
    row.code = "K" + std::to_string(i);
    // Holds a newline, a backslash, quotes and a control character, which a format of one row per
    // line must carry unharmed.
    row.name = i % 2 == 0 ? "Środki „trwałe” \"\\ zł\n\x1f\\s" : "";
    row.parent = "K0";
    row.mark = "BAPI";
    row.mark_2 = i % 3 == 0 ? "X" : "";
    row.mark_pd = "PD1";
    row.leaf = i % 5 != 0;
    row.in_file = {"1.00", "", "-3", "4E+2", "5", "6", "7", std::to_string(i)};
    row.debit_postings = "0";
    row.credit_postings = i % 7 == 0 ? "" : "12.5";
    row.debit_difference = "-0.01";
    row.balance_in_file = "2";
    row.balance_computed = "1";
    row.balance_difference = "1";
    if (i % 4 != 0) row.line = static_cast<long>(i) + 10;
    return row;
}

std::vector<ChartRow> read_all(const ChartTable& table) {
    std::vector<ChartRow> rows;
    for (auto reader = table.rows(); auto row = reader.next();) rows.push_back(std::move(*row));
    return rows;
}

TEST(ChartTable, RowsBeyondTheMemoryCountComeBackFromTheSpoolInOrder) {
    // Three cases: no rows, exactly as many as memory holds, and enough to need the spool.
    for (const std::size_t count : {std::size_t{0}, MAX_CHART_ROWS_IN_MEMORY, 3 * MAX_CHART_ROWS_IN_MEMORY + 7}) {
        SCOPED_TRACE(count);
        std::vector<ChartRow> added;
        ChartTable table;
        for (std::size_t i = 0; i < count; ++i) {
            added.push_back(row_number(i));
            table.add(row_number(i));
        }
        EXPECT_EQ(table.size(), count);
        EXPECT_EQ(read_all(table), added);
        EXPECT_EQ(read_all(table), added) << "a second reading starts at the first row";
        const ChartTable moved = std::move(table);
        EXPECT_EQ(read_all(moved), added);
    }
}

TEST(ChartTable, SpooledLineKeepsEveryField) {
    // Rows 0 and 4 have no line, row 1 has no name, and rows 0 and 7 have empty credit postings.
    for (const std::size_t i : {0, 1, 4, 7}) {
        const ChartRow row = row_number(i);
        EXPECT_EQ(chart_row_from_line(chart_row_line(row)), row);
    }
}

}  // namespace
}  // namespace veltrona::model
