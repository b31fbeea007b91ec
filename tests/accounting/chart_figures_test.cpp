// The chart of accounts that the audit leaves for the workbook: every account once, in
// document order, with its own fields and what the audit recomputed for it.

#include "audit_fixtures.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace veltrona::accounting::testing {
namespace {

// "code | name | parent | leaf | marks | S_4 … S_11 | Wn Ma | ΔS_6 ΔS_7 | stated computed Δ | line"
std::string amounts(std::initializer_list<const std::string*> values) {
    std::string text;
    for (const std::string* value : values) text += (text.empty() ? "" : " ") + (value->empty() ? "-" : *value);
    return text;
}

std::vector<std::string> chart_lines(const model::FileResult& result) {
    std::vector<std::string> lines;
    for (auto rows = result.chart.rows(); auto row = rows.next();) {
        const auto& s = row->in_file;
        lines.push_back(row->code + " | " + row->name + " | " + row->parent + " | " + (row->leaf ? "leaf" : "parent") +
                        " | " + row->mark + "," + row->mark_2 + "," + row->mark_pd + " | " +
                        amounts({&s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &s[6], &s[7]}) + " | " +
                        amounts({&row->debit_postings, &row->credit_postings}) + " | " +
                        amounts({&row->debit_difference, &row->credit_difference}) + " | " +
                        amounts({&row->balance_in_file, &row->balance_computed, &row->balance_difference}) + " | " +
                        (row->line ? std::to_string(*row->line) : "-"));
    }
    return lines;
}

TEST(AccountingAuditChartTable, EveryAccountOnceWithItsRecomputedFigures) {
    const model::FileResult result = audit({
        account("200", {{"S_2", "Rozrachunki"}, {"S_3", "200"}, {"S_4", "10.00"}, {"S_5", "0"}, {"S_6", "7"},
                        {"S_7", "3"}, {"S_8", "7"}, {"S_9", "3"}, {"S_10", "14.00"}, {"S_11", "0"},
                        {"S_12_1", "bapi"}}),
        account("201", {{"S_2", "Odbiorcy – kraj"}, {"S_3", "200"}, {"S_6", "5.00"}, {"S_7", "1"},
                        {"S_12_2", "BAPII"}, {"S_12_3", "pd1"}}),
        account("202", {{"S_3", "200"}, {"S_6", "2"}, {"S_7", "abc"}}),
        account("201", {{"S_2", "drugi zapis tego konta"}}),
        posting("201", "4.50"),
        posting("201", "", "1"),
        posting("202", "1,00"),
        posting("202", "2"),
        account("300", {{"S_4", "1"}, {"S_5", "0"}, {"S_8", "0"}, {"S_9", "0"}, {"S_10", "0"}, {"S_11", "0"}}),
        posting("999", "8"),
    });
    EXPECT_EQ(chart_lines(result),
              (std::vector<std::string>{
                  // A parent: its own postings (none) but no turnover differences, which the
                  // hierarchy's rows show; the balance equation holds.
                  "200 | Rozrachunki | 200 | parent | BAPI,, | 10.00 0 7 3 7 3 14.00 0 | 0 0 | - - | 14.00 14.00 0.00 | 2",
                  // A leaf: S_6 and S_7 against its postings; no balance without all six fields.
                  "201 | Odbiorcy – kraj | 200 | leaf | ,BAPII,PD1 | - - 5.00 1 - - - - | 4.50 1 | 0.50 0 | - - - | 3",
                  // An unreadable posting leaves the sums out, an unreadable S_7 its cell.
                  "202 |  | 200 | leaf | ,, | - - 2 - - - - - | - - | - - | - - - | 4",
                  // No postings at all sum to 0; the balance differs.
                  "300 |  |  | leaf | ,, | 1 0 - - 0 0 0 0 | 0 0 | - - | 0 1 -1 | 10",
              }));
    EXPECT_EQ(result.chart.size(), 4u);
    EXPECT_EQ(result.to_dict().dump().find("Rozrachunki"), std::string::npos) << "the JSON result stays as it was";
}

TEST(AccountingAuditChartTable, AnotherAuditReplacesTheTable) {
    model::FileResult result("a.xml");
    audit_into(result, jpk({account("100"), account("101")}));
    audit_into(result, jpk({account("500")}));
    EXPECT_EQ(chart_lines(result), (std::vector<std::string>{"500 |  |  | leaf | ,, | - - - - - - - - | 0 0 | - - | - - - | 2"}));
}

// A run that writes no workbook does not keep the rows.
TEST(AccountingAuditChartTable, LeftOutWhenNoWorkbookIsWritten) {
    AccountingOptions options;
    options.chart_rows = false;
    model::FileResult result("a.xml");
    audit_into(result, jpk({account("100"), account("101")}));
    ASSERT_EQ(result.chart.size(), 2u);
    audit_into(result, jpk({account("100"), account("101")}), &options);
    EXPECT_EQ(result.chart.size(), 0u);
    EXPECT_TRUE(chart_lines(result).empty());
}

}  // namespace
}  // namespace veltrona::accounting::testing
