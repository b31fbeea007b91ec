/*
 * Tests the counters that check leaves under kontrole_dodatkowe and the order in which findings of
 * different checks appear. The figures are compared as serialised text, so key order matters as
 * much as the values. One small document that draws no finding serves both the run without audit
 * figures and the run with them.
 */
#include "checked_document.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace veltrona::extra_checks::testing {
namespace {

// Holds two entries with three postings inside them, and two equal contractors, of which the
// second counts as one repeat. The first entry is spread over four fragments, which are joined as
// plain text.
const std::string SMALL_DOCUMENT = jpk({
    "<Kontrahent><T_1>K1</T_1></Kontrahent>",
    "<Kontrahent><T_1>K1</T_1></Kontrahent>",
    "<Dziennik><D_1>1</D_1><D_2>A</D_2>",
    "<KontoZapis><Z_1>1</Z_1><Z_4>1</Z_4></KontoZapis>",
    "<KontoZapis><Z_1>2</Z_1><Z_7>1</Z_7></KontoZapis>",
    "</Dziennik>",
    "<Dziennik><D_1>2</D_1><D_2>A</D_2><KontoZapis><Z_1>1</Z_1><Z_4>1</Z_4></KontoZapis></Dziennik>",
    "<KontoZapis><Z_1>9</Z_1><Z_4>1</Z_4></KontoZapis>",  // outside any entry: not counted
});

const std::string STATISTICS = R"({"sprawdzone_dzienniki":2,"sprawdzone_zapisy_Z1":3,)"
                               R"("identyczne_rekordy_kontrahentow":1,)"
                               R"("uwaga_o_numeracji":"Z_1 nie musi byc globalnie unikalne; D_1 tekstowe nie jest )"
                               R"(oceniane pod katem luk"})";

TEST(ExtraChecksStatistics, EntryCreatedInAnEmptyMap) {
    const model::FileResult result = check(SMALL_DOCUMENT);
    EXPECT_EQ(describe_all(result), std::vector<std::string>{});
    EXPECT_EQ(result.accounting_json().dump(), R"({"kontrole_dodatkowe":)" + STATISTICS + "}");
}

TEST(ExtraChecksStatistics, AuditKeysStayAndTheEntryComesLast) {
    const model::AuditFigures audit{.kont = 4, .tolerancja = "0.01", .grupy_pd = 2};
    // The audit figures are handed in beforehand; the check must leave them unchanged and add its
    // own entry behind them.
    const model::FileResult result = check(SMALL_DOCUMENT, audit);
    EXPECT_EQ(result.audit, audit);
    const model::Json figures = result.accounting_json();
    // The first value is kont; 4 differs from grupy_pd = 2, so a changed order would show.
    EXPECT_EQ(figures.front(), 4);
    EXPECT_EQ(figures.back().dump(), STATISTICS);
    EXPECT_EQ(std::prev(figures.end()).key(), "kontrole_dodatkowe");
}

// The keys and the note are written even when there was nothing to count.
TEST(ExtraChecksStatistics, EmptyDocumentCountsNothing) {
    const model::FileResult result = check("<JPK/>");
    EXPECT_EQ(result.accounting_json().dump(),
              R"({"kontrole_dodatkowe":{"sprawdzone_dzienniki":0,"sprawdzone_zapisy_Z1":0,)"
              R"("identyczne_rekordy_kontrahentow":0,"uwaga_o_numeracji":"Z_1 nie musi byc globalnie unikalne; )"
              R"(D_1 tekstowe nie jest oceniane pod katem luk"}})");
}

TEST(ExtraChecksOrder, SubjectThenDocumentOrderThenGaps) {
    // The subject comes second in the document, yet its finding comes first. The gap between D_1 1
    // and 3 comes last, after the findings of the records themselves.
    const model::FileResult result = check(jpk({
        "<Dziennik><D_1>1</D_1><D_2>A</D_2></Dziennik>",
        "<Podmiot1><IdentyfikatorPodmiotu><REGON>1</REGON></IdentyfikatorPodmiotu></Podmiot1>",
        "<ZOiS><ZOiS1><S_1>100</S_1></ZOiS1></ZOiS>",
        "<Kontrahent><T_1>K1</T_1><T_2>PL</T_2></Kontrahent>",
        "<Dziennik><D_1>3</D_1><D_2>A</D_2></Dziennik>",
    }));
    EXPECT_EQ(codes(result), (std::vector<std::string>{"NIEPOPRAWNY_REGON_PODMIOTU", "PUSTY_DZIENNIK",
                                                       "PUSTA_NAZWA_KONTA", "NIEPELNE_DANE_PODATKOWE_KONTRAHENTA",
                                                       "PUSTY_DZIENNIK", "LUKA_NUMERACJI_D1"}));
}

}  // namespace
}  // namespace veltrona::extra_checks::testing
