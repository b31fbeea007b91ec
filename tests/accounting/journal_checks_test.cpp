#include "accounting/audit.h"

#include "audit_fixtures.h"
#include "platform/decimal.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace veltrona::accounting {
namespace {

using namespace veltrona::accounting::testing;
using model::Json;

// Dereferences the parse result unchecked, so the text must be a well-formed decimal literal, with
// a point and not a comma.
platform::Decimal amount(const char* text) {
    return *platform::Decimal::parse(text);
}

// Filled by position in the tables, so the member order matters; the defaulted members at the end
// may be left off, but setting options means spelling out counters and metadata first.
struct Case {
    const char* name;
    std::vector<std::string> body;
    std::vector<std::string> findings;
    // JSON object text. Keys not listed here are not compared, so "{}" checks no counter at all.
    const char* counters = "{}";  // expected values of some accounting keys
    Json metadata = Json::object();
    AccountingOptions options = {};
};

// Uses non-fatal expectations, so one failing case does not stop the rest of its table.
model::FileResult check(const Case& c) {
    SCOPED_TRACE(c.name);
    model::FileResult result = audit(c.body, c.metadata, &c.options);
    // Compares the whole list in order: an extra, missing or reordered finding fails, and an empty
    // expected list asserts that the audit stays silent.
    EXPECT_EQ(findings(result), c.findings);
    // Kept in a named variable because the loop walks it by reference. A key missing from the
    // result reads as null and so fails against its expected number or flag.
    const Json counters = Json::parse(c.counters);
    for (const auto& [key, expected] : counters.items()) EXPECT_EQ(result.accounting_json().value(key, Json()), expected) << key;
    return result;
}

// Metadata whose period covers 2024 and whose tax year agrees with it; the tax summary cases rely
// on both. Shared by several cases, so a variation is made on a copy.
const Json YEAR_2024 = whole_year_2024();

// Numbers are compared trimmed and per journal: " 8 " repeats "8", while an empty or absent D_1
// repeats nothing. Week dates are resolved before the period test, so 2023-W52-7 is reported as
// 2023-12-31, and the unreadable 31.12.2023 is passed over. Blank amounts add 0, and 1.5 against
// 0.50 + 1 balances. An unreadable amount takes precedence over an off-balance account: the second
// skipped entry also posts to 900, yet the counter stays at 1.
TEST(JournalChecksEntries, NumbersDatesAndBalances) {
    AccountingOptions tolerance_cent;
    // Equals the gap between 100.00 and 99.99, which shows that a difference as large as the
    // tolerance still passes. The same entry is reported under the default options.
    tolerance_cent.tolerance = amount("0.01");
    const std::vector<Case> cases = {
        {"a number repeated within its journal",
         {entry({{"D_1", "7"}, {"D_2", "KASA"}}), entry({{"D_1", "7"}, {"D_2", "KASA"}}),
          entry({{"D_1", "7"}, {"D_2", "BANK"}}), entry({{"D_1", ""}, {"D_2", "KASA"}}), entry({{"D_2", "KASA"}}),
          entry({{"D_1", "8"}, {"D_2", "Kasa 'główna'"}}), entry({{"D_1", " 8 "}, {"D_2", "Kasa 'główna'"}})},
         {"OSTRZEŻENIE | DZIENNIK | POWTORZONY_D1 | Powtorzony D_1='7' w dzienniku 'KASA'; poprzednio w wierszu 2. | 3",
          "OSTRZEŻENIE | DZIENNIK | POWTORZONY_D1 | Powtorzony D_1='8' w dzienniku \"Kasa 'główna'\"; poprzednio w "
          "wierszu 7. | 8"},
         R"({"sprawdzone_dekrety":0})"},
        {"booking dates outside the file's period",
         {entry({{"D_1", "1"}, {"D_8", "2025-01-02"}}), entry({{"D_1", "2"}, {"D_8", "2024-12-31"}}),
          entry({{"D_1", "3"}, {"D_8", "20231231"}}), entry({{"D_8", "2024-W01-1"}}),
          entry({{"D_8", "2023-W52-7"}}), entry({{"D_1", "6"}, {"D_8", "31.12.2023"}})},
         {"OSTRZEŻENIE | DZIENNIK | ZAPIS_POZA_OKRESEM | Dziennik D_1='1': D_8=2025-01-02 poza zakresem "
          "DataOd-DataDo. | 2",
          "OSTRZEŻENIE | DZIENNIK | ZAPIS_POZA_OKRESEM | Dziennik D_1='3': D_8=2023-12-31 poza zakresem "
          "DataOd-DataDo. | 4",
          "OSTRZEŻENIE | DZIENNIK | ZAPIS_POZA_OKRESEM | Dziennik D_1='': D_8=2023-12-31 poza zakresem "
          "DataOd-DataDo. | 6"},
         "{}",
         YEAR_2024},
        {"no period test without both file dates",
         {entry({{"D_1", "1"}, {"D_8", "2025-01-02"}})},
         {},
         "{}",
         Json{{"DataOd", "2024-01-01"}, {"DataDo", "2024-13-31"}}},
        {"an unbalanced entry",
         {entry({{"D_1", "5"}, {"D_2", "Kasa 'A'"}}, {posting("100", "100.00"), posting("200", "", "99.99")}),
          entry({{"D_1", "6"}}, {posting("", "10.00"), posting("100", "")}),
          entry({{"D_1", "7"}}, {posting("100", "1.5", "0.50"), posting("200", "", "1")}),
          entry({{"D_2", "BANK"}}, {posting("100", "", "2.00")})},
         {"OSTRZEŻENIE | DZIENNIK | DEKRET_NIEBILANSOWANY | Dziennik D_1='5' (Kasa 'A'): suma Wn=100.00, Ma=99.99, "
          "roznica 0.01. | 2",
          "OSTRZEŻENIE | DZIENNIK | DEKRET_NIEBILANSOWANY | Dziennik D_1='6' (): suma Wn=10.00, Ma=0, roznica "
          "10.00. | 3",
          "OSTRZEŻENIE | DZIENNIK | DEKRET_NIEBILANSOWANY | Dziennik D_1='' (BANK): suma Wn=0, Ma=2.00, roznica "
          "-2.00. | 5"},
         R"({"sprawdzone_dekrety":4})"},
        {"the tolerance applies to entries too",
         {entry({{"D_1", "5"}}, {posting("100", "100.00"), posting("200", "", "99.99")})},
         {},
         R"({"sprawdzone_dekrety":1})",
         Json::object(),
         tolerance_cent},
        {"entries skipped: off-balance, unreadable, without direct postings",
         {account("900", {{"S_12_1", "INNE"}, {"S_12_3", "PD1_PB"}}),
          entry({{"D_1", "1"}}, {posting("100", "7.00"), posting("900", "5.00")}),
          entry({{"D_1", "2"}}, {posting("900", "5.00"), posting("100", "1,00")}),
          entry({{"D_1", "3"}}, {posting("100", "1.00"), posting("200", "", "x")}),
          "<Dziennik><D_1>4</D_1><Grupa>" + posting("100", "3.00") + "</Grupa></Dziennik>",
          entry({{"D_1", "5"}})},
         {},
         R"({"sprawdzone_dekrety":0,"pomiete_dekrety_pozabilansowe":1})"},
        {"official off-balance marks carry the PB segment inside; one-sided entries on them are skipped",
         {account("091", {{"S_12_1", "INNE"}, {"S_12_3", "PD1_PB_1"}}),
          account("098", {{"S_12_1", "INNE"}, {"S_12_3", "pd8_pb_2"}}),
          account("099", {{"S_12_1", "INNE"}, {"S_12_3", "PD1_PBX"}}),
          entry({{"D_1", "3"}, {"D_2", "Pozabilansowe"}}, {posting("091", "", "500.00")}),
          entry({{"D_1", "4"}}, {posting("098", "20.00")}),
          entry({{"D_1", "5"}}, {posting("099", "", "7.00")})},
         {"OSTRZEŻENIE | DZIENNIK | DEKRET_NIEBILANSOWANY | Dziennik D_1='5' (): suma Wn=0, Ma=7.00, roznica "
          "-7.00. | 7"},
         R"({"sprawdzone_dekrety":1,"pomiete_dekrety_pozabilansowe":2})"},
    };
    for (const Case& c : cases) check(c);
}

TEST(JournalChecksControlInputs, MarksAndExpectedRpdValues) {
    AccountingOptions marks;
    // The order is deliberately neither sorted nor that of the file, as the findings must follow
    // it. An empty mark means the account should have none: 404 agrees, 402 with PD4 does not.
    // Marks match trimmed and without regard to case, but whole, so PD1_A differs from PD1.
    marks.expected_pd = {{"401", "PD1"}, {"999", "PD1"}, {"402", ""}, {"403", "PD4"}, {"404", ""}, {"40", "PD1"}};
    AccountingOptions rpd_values;
    // K_3 is absent from the XML and K_4 is empty there; both read as 0, so K_3 agrees and K_4
    // gives 0 - 1.50 = -1.50. Comparison is by value: 100 equals 100.00. The text abc in K_2 gets
    // a finding of its own instead of a difference.
    rpd_values.expected_rpd = {{"K_3", amount("0")},    {"K_1", amount("100")}, {"K_2", amount("5")},
                               {"K_4", amount("1.50")}, {"K_5", amount("10")}, {"K_6", amount("-3")}};
    // Paired with an RPD nested inside Naglowek, which does not count as the RPD element. K_1
    // therefore reads 0 rather than the matching 1.00, while K_2, expected to be 0.00, stays
    // silent.
    AccountingOptions one_value;
    one_value.expected_rpd = {{"K_1", amount("1.00")}, {"K_2", amount("0.00")}};
    const std::vector<Case> cases = {
        {"tax marks against the control map, in the map's order",
         {account("401", {{"S_12_3", " pd1 "}}), account("402", {{"S_12_3", "PD4"}}), account("403"),
          account("404"), account("40", {{"S_12_3", "PD1_A"}})},
         {"OSTRZEŻENIE | ZNACZNIKI PD | KONTO_MAPY_NIEOBECNE | Konto 999 z mapy kontrolnej nie wystepuje w ZOiS. | -",
          "OSTRZEŻENIE | ZNACZNIKI PD | ZNACZNIK_INNY_NIZ_MAPA | Konto 402: S_12_3=PD4, a mapa kontrolna wskazuje "
          "(brak). | 3",
          "OSTRZEŻENIE | ZNACZNIKI PD | ZNACZNIK_INNY_NIZ_MAPA | Konto 403: S_12_3=(brak), a mapa kontrolna wskazuje "
          "PD4. | 4",
          "OSTRZEŻENIE | ZNACZNIKI PD | ZNACZNIK_INNY_NIZ_MAPA | Konto 40: S_12_3=PD1_A, a mapa kontrolna wskazuje "
          "PD1. | 6"},
         "{}",
         Json::object(),
         marks},
        {"RPD fields against the expected values",
         {"<Naglowek/>", "<RPD><K_1>100.00</K_1><K_2>abc</K_2><K_4></K_4><K_5>12.5</K_5><K_6> -3 </K_6></RPD>"},
         {"OSTRZEŻENIE | RPD | NIEPRAWIDLOWE_RPD | K_2: nie mozna odczytac wartosci do porownania z zestawieniem "
          "zewnetrznym. | 3",
          "OSTRZEŻENIE | RPD | RPD_ROZNICA_Z_OCZEKIWANA | K_4: w XML=0; w kontrolnym CSV=1.50; roznica=-1.50. | 3",
          "OSTRZEŻENIE | RPD | RPD_ROZNICA_Z_OCZEKIWANA | K_5: w XML=12.5; w kontrolnym CSV=10; roznica=2.5. | 3"},
         "{}",
         Json::object(),
         rpd_values},
        {"without an RPD element every field is 0 and the findings have no line",
         {"<Naglowek><RPD><K_1>1.00</K_1></RPD></Naglowek>"},
         {"OSTRZEŻENIE | RPD | RPD_ROZNICA_Z_OCZEKIWANA | K_1: w XML=0; w kontrolnym CSV=1.00; roznica=-1.00. | -"},
         "{}",
         Json::object(),
         one_value},
    };
    for (const Case& c : cases) check(c);
}

// PD1 and PD2 net as S_9 - S_8, PD4 and PD5 as S_8 - S_9: 110.00 - 10.00 = 100.00 for PD1, 30 - 10
// = 20 for PD5. The difference is the RPD value minus that net, so 90.00 - 100.00 = -10.00.
TEST(JournalChecksTaxSummary, MarkedTurnoversBesideRpd) {
    Json tax_year_differs = YEAR_2024;
    // Moving one end of the tax year is enough to stop the comparison: 20.00 against 50.00 then
    // yields a row but no finding.
    tax_year_differs["RokPdDataDo"] = "2025-06-30";
    struct SummaryCase {
        // Its findings list covers the warnings, while the rows beside it also cover groups that
        // agree or cannot be compared.
        Case audit;
        // One JSON text per group, in group order and not in account order: accounts marked PD5,
        // PD1, PD2 give rows PD1, PD2, PD5.
        std::vector<std::string> rows;
    };
    // In the first case A gives 1000.00 and B 500.00. Their parent P carries the same mark and
    // would double the 1500.00 if it were counted. A suffix after an underscore keeps an account
    // in its group, so PD4_X belongs to PD4, but PD40 and XPD4 do not. One account without S_9
    // turns the whole group's net into "niepelne", though it still counts towards liczba_kont.
    const std::vector<SummaryCase> cases = {
        {{"leaves of a group summed; a marked parent and other marks left out",
          {account("P", {{"S_8", "1700.00"}, {"S_9", "200.00"}, {"S_12_3", "PD4"}}),
           account("A", {{"S_3", "P"}, {"S_8", "1200.00"}, {"S_9", "200.00"}, {"S_12_3", "pd4"}}),
           account("B", {{"S_3", "P"}, {"S_8", "500.00"}, {"S_9", "0.00"}, {"S_12_3", "PD4_X"}}),
           account("C", {{"S_8", "9.00"}, {"S_9", "0.00"}, {"S_12_3", "PD40"}}),
           account("D", {{"S_8", "9.00"}, {"S_9", "0.00"}, {"S_12_3", "XPD4"}}), "<RPD><K_4>1500.00</K_4></RPD>"},
          {},
          R"({"grupy_pd":1})",
          YEAR_2024},
         {R"({"znacznik":"PD4","pole_rpd":"K_4","liczba_kont":2,"netto_oznaczonych_kont":"1500.00","rpd":"1500.00",)"
          R"("porownanie":"ORIENTACYJNE","roznica":"0.00"})"}},
        {{"signs per group, rows in group order, a difference asks for an explanation",
          {account("5", {{"S_8", "30"}, {"S_9", "10"}, {"S_12_3", "PD5"}}),
           account("1", {{"S_8", "10.00"}, {"S_9", "110.00"}, {"S_12_3", "PD1"}}),
           account("2", {{"S_8", "1"}, {"S_9", "0"}, {"S_12_3", "PD2_B"}}),
           "<RPD><K_1>90.00</K_1><K_2>-1</K_2><K_5>x</K_5></RPD>"},
          {"OSTRZEŻENIE | RPD I ZNACZNIKI | RPD_PD_DO_WYJASNIENIA | K_1=90.00, a obroty netto kont ze znacznikiem "
           "PD1=100.00. Porownanie orientacyjne, wymaga analizy zasad ewidencji; nie oznacza automatycznie bledu "
           "podatkowego. | 5"},
          R"({"grupy_pd":3})",
          YEAR_2024},
         {R"({"znacznik":"PD1","pole_rpd":"K_1","liczba_kont":1,"netto_oznaczonych_kont":"100.00","rpd":"90.00",)"
          R"("porownanie":"ORIENTACYJNE","roznica":"-10.00"})",
          R"({"znacznik":"PD2","pole_rpd":"K_2","liczba_kont":1,"netto_oznaczonych_kont":"-1","rpd":"-1",)"
          R"("porownanie":"ORIENTACYJNE","roznica":"0"})",
          R"({"znacznik":"PD5","pole_rpd":"K_5","liczba_kont":1,"netto_oznaczonych_kont":"20","rpd":"",)"
          R"("porownanie":"NIE POROWNANO","roznica":""})"}},
        {{"an incomplete group is not compared",
          {account("1", {{"S_8", "10.00"}, {"S_12_3", "PD1"}}),
           account("2", {{"S_8", "10.00"}, {"S_9", "30.00"}, {"S_12_3", "PD1"}}), "<RPD><K_1>50.00</K_1></RPD>"},
          {},
          R"({"grupy_pd":1})",
          YEAR_2024},
         {R"({"znacznik":"PD1","pole_rpd":"K_1","liczba_kont":2,"netto_oznaczonych_kont":"niepelne","rpd":"50.00",)"
          R"("porownanie":"NIE POROWNANO","roznica":""})"}},
        {{"a period other than the tax year is not compared",
          {account("1", {{"S_8", "0"}, {"S_9", "20.00"}, {"S_12_3", "PD1"}}), "<RPD><K_1>50.00</K_1></RPD>"},
          {},
          R"({"grupy_pd":1,"rok_podatkowy_zgodny_z_okresem":false})",
          tax_year_differs},
         {R"({"znacznik":"PD1","pole_rpd":"K_1","liczba_kont":1,"netto_oznaczonych_kont":"20.00","rpd":"50.00",)"
          R"("porownanie":"NIE POROWNANO","roznica":""})"}},
        {{"no RPD element: nothing to compare with",
          {account("1", {{"S_8", "0"}, {"S_9", "20.00"}, {"S_12_3", "PD1"}})},
          {},
          R"({"grupy_pd":1})",
          YEAR_2024},
         {R"({"znacznik":"PD1","pole_rpd":"K_1","liczba_kont":1,"netto_oznaczonych_kont":"20.00","rpd":"",)"
          R"("porownanie":"NIE POROWNANO","roznica":""})"}},
    };
    for (const SummaryCase& c : cases) {
        const model::FileResult result = check(c.audit);
        // The trace set inside check() ended when it returned, so the case name has to be added
        // here.
        EXPECT_EQ(rows(result.tax_summary), c.rows) << c.audit.name;
    }
}

}  // namespace
}  // namespace veltrona::accounting
