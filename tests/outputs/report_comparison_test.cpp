// The report's part for a correction beside its original, from a comparison made by hand: the
// summary, the totals with Polish amounts and signed differences, and a long list cut at the
// first 1000 with a note that the JSON result has them all.
#include "outputs/report_comparison.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrona::outputs {
namespace {

// Moves on by one character after each match, so overlapping matches would be counted too.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(ReportComparison, SummaryTotalsAndListCutAtTheFirstThousand) {
    model::Comparison comparison;
    comparison.compared = true;
    // One rise and one fall: the report must put a plus sign before the first difference and keep
    // the minus of the second.
    comparison.rpd = {{"K_1", {}, "14000.00", "15234.50", "1234.50"}, {"K_2", {}, "10.00", "9.90", "-0.10"}};
    // One entry more than the list shows. Each has a single changed field, so the number of "Z_4"
    // cells equals the number of entries shown.
    for (int i = 1; i <= 1001; ++i)
        comparison.entries.add({model::Change::changed, "SPRZ / " + std::to_string(i), 1,
                                {{"Z_4", 2, "1000.00", "1200.00", "200.00"}}});
    // A removed account has an old value but no new value or difference, which the row shows as a
    // dash and an empty cell.
    comparison.accounts.add({model::Change::removed, "130-02", 1, {{"S_2", {}, "Rachunek VAT", {}, {}}}});
    std::string html;
    append_comparison(html, comparison);
    // Removed items are counted in the second column and changed ones in the third.
    EXPECT_NE(html.find("<tr><th>Zapisy w dzienniku</th><td>0</td><td>0</td><td>1001</td></tr>"), std::string::npos);
    EXPECT_NE(html.find("<tr><th>Konta</th><td>0</td><td>1</td><td>0</td></tr>"), std::string::npos);
    EXPECT_NE(html.find("<td>K_1</td><td>14 000,00</td><td>15 234,50</td><td>+1 234,50</td>"), std::string::npos);
    EXPECT_NE(html.find("<td>K_2</td><td>10,00</td><td>9,90</td><td>-0,10</td>"), std::string::npos);
    EXPECT_NE(html.find("<td>usunięte</td><td>130-02</td><td>S_2</td><td>Rachunek VAT</td><td>—</td><td></td>"),
              std::string::npos);
    EXPECT_NE(html.find("<p>Pokazano pierwsze 1000 z 1001; wszystkie są w wyniku JSON.</p>"), std::string::npos);
    EXPECT_EQ(occurrences(html, "<td>zapis na koncie 2: Z_4</td>"), 1000u);
    EXPECT_EQ(html.find("SPRZ / 1001<"), std::string::npos);
    // The cut applies to the page; the comparison still counts the entry left out.
    EXPECT_EQ(comparison.entries.total(), 1001);
}

TEST(ReportComparison, NoDifferenceAndNoComparisonAreSaidPlainly) {
    model::Comparison same;
    same.compared = true;
    // A totals row with equal amounts does not count as a difference.
    same.rpd = {{"K_1", {}, "1.00", "1.00", "0.00"}};
    std::string html;
    append_comparison(html, same);
    EXPECT_NE(html.find("Korekta nie różni się od pliku pierwotnego"), std::string::npos);
    EXPECT_EQ(html.find("<h3>Podsumowanie</h3>"), std::string::npos);

    // With compared left at its default, the report must say that no comparison was made, not that
    // nothing differs.
    model::Comparison not_made;
    html.clear();
    append_comparison(html, not_made);
    EXPECT_NE(html.find("Różnic nie ustalono"), std::string::npos);
}

}  // namespace
}  // namespace veltrona::outputs
