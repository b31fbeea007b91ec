#include "support/result_fields.h"
#include "accounting/audit.h"

#include "audit_fixtures.h"
#include "platform/decimal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrona::accounting {
namespace {

using namespace veltrona::accounting::testing;
using model::Json;

// The keys of a map, in order.
std::vector<std::string> keys(const Json& map) {
    std::vector<std::string> names;
    // An iterator is used because a range-for over a JSON object yields the values without their
    // keys.
    for (auto it = map.begin(); it != map.end(); ++it) names.push_back(it.key());
    return names;
}

// The text must be a readable decimal, since the parse result is dereferenced without a check. The
// way it is written matters too: the audit map is expected to show "0.50" and "1E+1" just as given
// here.
AccountingOptions with_tolerance(const char* tolerance) {
    AccountingOptions options;
    options.tolerance = *platform::Decimal::parse(tolerance);
    return options;
}

TEST(AccountingAuditMap, StartsWithItsKeysInOrderAndReplacesEarlierState) {
    model::FileResult result("a.xml");
    // State left over from an earlier run: a nonzero counter, a tolerance and one row in each
    // list. The zeros and empty lists expected below show that the audit starts afresh instead of
    // adding to what it finds.
    result.audit = model::AuditFigures{.kont = 7, .tolerancja = "5"};
    result.reconciliation.push_back({.account = "x"});
    result.tax_summary.push_back({.mark = "PD1"});
    audit_into(result, jpk({"<Naglowek/>"}));

    // The whole dump is compared, so the order of the keys and their types count as well as the
    // values: counters are numbers, flags are booleans and tolerancja is a string. The key
    // sprawdzone_syntetyki_v3 is missing on purpose, as no parent was compared.
    EXPECT_EQ(result.accounting_json().dump(),
              R"({"kont":0,"kont_koncowych":0,"kont_z_ksiegowaniami":0,"sprawdzone_obroty":0,"pomiete_obroty":0,)"
              R"("sprawdzone_salda":0,"sprawdzone_syntetyki":0,"sprawdzone_dekrety":0,)"
              R"("pomiete_dekrety_pozabilansowe":0,"niepokazane_roznice":0,"mapa_pd":false,"oczekiwane_rpd":false,)"
              R"("tolerancja":"0","pelny_rok_obrotowy":false,"rok_podatkowy_zgodny_z_okresem":false,"grupy_pd":0})");
    EXPECT_TRUE(result.reconciliation.empty());
    EXPECT_TRUE(result.tax_summary.empty());
    // No issue was planted above, so this only shows that a document without accounts produces no
    // finding.
    EXPECT_TRUE(result.issues.empty());
}

TEST(AccountingAuditMap, ShowsTheOptionsInUse) {
    AccountingOptions options = with_tolerance("0.50");
    // Only the source is set and no map entries are given, yet mapa_pd is expected to be true: the
    // flag follows the source text, not the entries.
    options.pd_map_source = "/dane/mapa.csv";
    model::FileResult with_map = audit({}, Json::object(), &options);
    EXPECT_EQ(with_map.accounting_json()["mapa_pd"], true);
    EXPECT_EQ(with_map.accounting_json()["oczekiwane_rpd"], false);
    EXPECT_EQ(with_map.accounting_json()["tolerancja"], "0.50");

    // The same options are reused with the sources swapped, which shows that each flag depends on
    // its own source and not on the other one.
    options.pd_map_source.clear();
    options.rpd_expected_source = "/dane/rpd.csv";
    // An exponent form has to come back as "1E+1" and not as "10".
    options.tolerance = *platform::Decimal::parse("1E+1");
    model::FileResult with_rpd = audit({}, Json::object(), &options);
    EXPECT_EQ(with_rpd.accounting_json()["mapa_pd"], false);
    EXPECT_EQ(with_rpd.accounting_json()["oczekiwane_rpd"], true);
    EXPECT_EQ(with_rpd.accounting_json()["tolerancja"], "1E+1");
}

TEST(AccountingAuditMap, HierarchyCountIsInsertedAtTheFirstParentComparison) {
    // Account 10 names account 1 as its parent and both have S_6=5, so the one comparison
    // succeeds: it is counted without causing a finding. Its key is expected after the period
    // flags and before grupy_pd, which ties its place in the map to the moment of the first
    // comparison.
    model::FileResult compared = audit({account("1", {{"S_6", "5"}}), account("10", {{"S_3", "1"}, {"S_6", "5"}})});
    EXPECT_EQ(keys(compared.accounting_json()),
              (std::vector<std::string>{"kont", "kont_koncowych", "kont_z_ksiegowaniami", "sprawdzone_obroty",
                                        "pomiete_obroty", "sprawdzone_salda", "sprawdzone_syntetyki",
                                        "sprawdzone_dekrety", "pomiete_dekrety_pozabilansowe", "niepokazane_roznice",
                                        "mapa_pd", "oczekiwane_rpd", "tolerancja", "pelny_rok_obrotowy",
                                        "rok_podatkowy_zgodny_z_okresem", "sprawdzone_syntetyki_v3", "grupy_pd"}));
    EXPECT_EQ(compared.accounting_json()["sprawdzone_syntetyki_v3"], 1);

    // A parent whose fields are all missing compares nothing: no key at all.
    model::FileResult nothing = audit({account("1"), account("10", {{"S_3", "1"}, {"S_6", "5"}})});
    // Absence of the key is the expectation here, not a count of 0. The child has S_6 but the
    // parent does not, so there is no pair of values to compare.
    EXPECT_FALSE(nothing.accounting_json().contains("sprawdzone_syntetyki_v3"));
}

// One row of a test table. The members are filled by position, so their order is part of every
// table below; a new member belongs at the end, with a default.
struct Case {
    const char* name;
    std::vector<std::string> body;
    // Each text reads level | area | code | message | line, in the order in which the audit
    // reports.
    std::vector<std::string> findings;
    // Leaving this out still asserts something: check() compares it every time, so an unexpected
    // reconciliation row fails the case.
    std::vector<std::string> rows = {};
    const char* counters = "{}";  // expected values of some accounting keys; null: the key is absent
    Json metadata = Json::object();
    // With 0 every difference counts, however small.
    const char* tolerance = "0";
};

void check(const Case& c) {
    // All cases share the assertions below, so a failure's line number alone would not tell which
    // case broke; the trace adds its name.
    SCOPED_TRACE(c.name);
    const AccountingOptions options = with_tolerance(c.tolerance);
    const model::FileResult result = audit(c.body, c.metadata, &options);
    // Whole lists are compared, so an extra, missing or reordered entry fails as surely as a wrong
    // text.
    EXPECT_EQ(findings(result), c.findings);
    EXPECT_EQ(rows(result.reconciliation), c.rows);
    const Json counters = Json::parse(c.counters);
    // Only the counters a case names are looked at; a change in the others goes unnoticed here.
    for (const auto& [key, expected] : counters.items()) {
        if (expected.is_null()) {
            EXPECT_FALSE(result.accounting_json().contains(key)) << key;
        } else {
            // The null default turns a missing key into an ordinary mismatch with the expected
            // value.
            EXPECT_EQ(result.accounting_json().value(key, Json()), expected) << key;
        }
    }
    for (const model::Issue& issue : result.issues) {  // level, area, code, message and line only
        EXPECT_EQ(issue.column, std::nullopt);
        // The joined text is empty only if all five parts are empty, so one comparison covers
        // them; on failure it prints whichever part was filled.
        EXPECT_EQ(issue.path + issue.technical + issue.account_number + issue.account_name + issue.field_path, "");
        EXPECT_EQ(issue.field_value, std::nullopt);
    }
}

// Among the records 100, 100 and an empty code only the first is an account, hence kont=1. Its
// balance holds (0 + 10 = 10), whereas either of the others would report 99 against 5. Of ZOiS1,
// ZOiS4, ZOiS8 and ZOiS9 the last is no account, hence 3. An account that is its own parent stays
// a leaf, while 200 stops being one because 201 points to it, even though its own parent 20 is
// missing.
TEST(AccountingAuditChart, RegisterAndParentLinks) {
    // S_12_1 and S_12_3 are compared trimmed and in upper case, so " inne " passes as INNE. PB
    // counts only as a segment after an underscore: _PB and PD1_PB_1 are off-balance marks, plain
    // PB and PD1_1 are not. In the cycle case the walk from X enters at A, so the chain reads A ->
    // B -> A without X and carries the line of A; F leads into C -> D -> E, which has been
    // reported by then, and adds nothing.
    const std::vector<Case> cases = {
        {"only the first record of a code is audited",
         {account("100", {{"S_4", "0"}, {"S_5", "0"}, {"S_8", "10"}, {"S_9", "0"}, {"S_10", "10"}, {"S_11", "0"}}),
          account("100", {{"S_4", "0"}, {"S_5", "0"}, {"S_8", "5"}, {"S_9", "0"}, {"S_10", "99"}, {"S_11", "0"}}),
          account("", {{"S_4", "0"}, {"S_5", "0"}, {"S_8", "5"}, {"S_9", "0"}, {"S_10", "99"}, {"S_11", "0"}})},
         {},
         {},
         R"({"kont":1,"sprawdzone_salda":1})"},
        {"all eight record types are accounts",
         {account("1", {}, "ZOiS1"), account("2", {}, "ZOiS4"), account("3", {}, "ZOiS8"), account("4", {}, "ZOiS9")},
         {},
         {},
         R"({"kont":3,"kont_koncowych":3})"},
        {"an account naming itself as parent is a leaf without warning",
         {account("100", {{"S_3", "100"}, {"S_6", "0.00"}})},
         {},
         {},
         R"({"kont_koncowych":1,"sprawdzone_obroty":1,"pomiete_obroty":1,"sprawdzone_syntetyki_v3":null})"},
        {"a missing parent still makes its children non-leaves",
         {account("200", {{"S_3", "20"}}), account("201", {{"S_3", "200"}})},
         {"OSTRZEŻENIE | PLAN KONT | BRAK_NADRZEDNEGO | Konto 200 wskazuje S_3=20, ale konto nadrzedne nie "
          "wystepuje w ZOiS. | 2"},
         {},
         R"({"kont_koncowych":1})"},
        {"off-balance marks need S_12_1 INNE",
         {account("500", {{"S_12_1", "aktywa"}, {"S_12_3", "pd1_pb"}}),
          account("501", {{"S_12_1", " inne "}, {"S_12_3", "PD4_PB"}}), account("502", {{"S_12_3", "PB"}}),
          account("503", {{"S_3", "9"}, {"S_12_3", "X_PB"}}), account("504", {{"S_12_1", "It's"}, {"S_12_3", "_PB"}})},
         {"OSTRZEŻENIE | ZNACZNIKI PD | POZABILANSOWE_NIE_INNE | Konto 500: znacznik PD1_PB oznacza konto "
          "pozabilansowe; MF wskazuje S_12_1=INNE (jest 'AKTYWA'). | 2",
          "OSTRZEŻENIE | PLAN KONT | BRAK_NADRZEDNEGO | Konto 503 wskazuje S_3=9, ale konto nadrzedne nie "
          "wystepuje w ZOiS. | 5",
          "OSTRZEŻENIE | ZNACZNIKI PD | POZABILANSOWE_NIE_INNE | Konto 503: znacznik X_PB oznacza konto "
          "pozabilansowe; MF wskazuje S_12_1=INNE (jest ''). | 5",
          "OSTRZEŻENIE | ZNACZNIKI PD | POZABILANSOWE_NIE_INNE | Konto 504: znacznik _PB oznacza konto "
          "pozabilansowe; MF wskazuje S_12_1=INNE (jest \"IT'S\"). | 6"}},
        {"official marks with the PB segment inside are off-balance too",
         {account("091", {{"S_12_1", "BABIII1c1_SPKR"}, {"S_12_3", "PD1_PB_1"}}),
          account("094", {{"S_12_1", "INNE"}, {"S_12_3", "PD4_PB_3"}}), account("095", {{"S_12_3", "PD1_1"}}),
          account("096", {{"S_12_1", "RPAII"}, {"S_12_3", "PD8_PB_2"}})},
         {"OSTRZEŻENIE | ZNACZNIKI PD | POZABILANSOWE_NIE_INNE | Konto 091: znacznik PD1_PB_1 oznacza konto "
          "pozabilansowe; MF wskazuje S_12_1=INNE (jest 'BABIII1C1_SPKR'). | 2",
          "OSTRZEŻENIE | ZNACZNIKI PD | POZABILANSOWE_NIE_INNE | Konto 096: znacznik PD8_PB_2 oznacza konto "
          "pozabilansowe; MF wskazuje S_12_1=INNE (jest 'RPAII'). | 5"}},
        {"each cycle once, from the first account a walk reaches",
         {account("X", {{"S_3", "A"}}), account("A", {{"S_3", "B"}}), account("B", {{"S_3", "A"}}),
          account("C", {{"S_3", "D"}}), account("D", {{"S_3", "E"}}), account("E", {{"S_3", "C"}}),
          account("F", {{"S_3", "C"}})},
         {"BŁĄD | PLAN KONT | CYKL_KONT | Cykliczne powiazania S_3: A -> B -> A | 3",
          "BŁĄD | PLAN KONT | CYKL_KONT | Cykliczne powiazania S_3: C -> D -> E -> C | 5"}},
    };
    // Each case builds its own document and result, so their order does not matter and a failed
    // expectation in one does not stop the rest.
    for (const Case& c : cases) check(c);
}

TEST(AccountingAuditChart, BalancesAndLeafTurnovers) {
    // Postings count wherever they stand: 100.00 inside an entry and 50 outside make the 150.00 of
    // S_6, while the credit sum 25.5 misses S_7=30.00 by 4.50. One unreadable amount such as
    // "1,00" spoils both sums of its account, but empty amounts read as 0. With tolerance 0.01 a
    // difference of 0.01 passes and -0.02 does not, so the size must exceed the tolerance. For a
    // whole-year file S_6 is also held against S_8 and S_7 against S_9, by value: 1.00 equals 1.0.
    const std::vector<Case> cases = {
        {"balance equation",
         {account("100", {{"S_4", "100.00"}, {"S_5", "0.00"}, {"S_8", "50.00"}, {"S_9", "20.00"}, {"S_10", "120.00"},
                          {"S_11", "0.00"}}),
          account("101", {{"S_4", "1"}, {"S_5", "0"}, {"S_8", "0"}, {"S_9", "0"}, {"S_10", "5"}})},
         {"BŁĄD | SALDA ZOIS | SALDO_NIEZGODNE | Konto 100: saldo netto S_10-S_11=120.00, a BO + obroty "
          "narastajaco=130.00; roznica -10.00. | 2"},
         {R"({"konto":"100","test":"BO + obroty narastajaco","pole":"S_10-S_11","w_xml":"120.00",)"
          R"("wyliczone":"130.00","roznica":"-10.00","wiersz":2})"},
         R"({"sprawdzone_salda":1,"pomiete_obroty":4,"sprawdzone_obroty":0})"},
        {"a leaf without postings",
         {account("100", {{"S_6", "100.00"}})},
         {"BŁĄD | OBROTY A ZAPISY | NIEZGODNE_OBROTY_KONTA | Konto 100: S_6 w ZOiS=100.00, a suma pozycji "
          "KontoZapis=0; roznica 100.00. | 2"},
         {R"({"konto":"100","test":"ZOiS / KontoZapis","pole":"S_6","w_xml":"100.00","wyliczone":"0",)"
          R"("roznica":"100.00","wiersz":2})"},
         R"({"sprawdzone_obroty":1,"pomiete_obroty":1,"kont_koncowych":1})"},
        {"postings anywhere in the document, accounts outside the chart counted",
         {account("100", {{"S_6", "150.00"}, {"S_7", "30.00"}}),
          entry({{"D_1", "1"}}, {posting("100", "100.00"), posting("100", "", "25.5"), posting("999", "", "74.50")}),
          posting("100", "50"),
          posting("999", "1.00"), "<KontoZapis><Z_3> </Z_3><Z_4>x</Z_4></KontoZapis>"},
         {"BŁĄD | OBROTY A ZAPISY | NIEZGODNE_OBROTY_KONTA | Konto 100: S_7 w ZOiS=30.00, a suma pozycji "
          "KontoZapis=25.5; roznica 4.50. | 2"},
         {R"({"konto":"100","test":"ZOiS / KontoZapis","pole":"S_7","w_xml":"30.00","wyliczone":"25.5",)"
          R"("roznica":"4.50","wiersz":2})"},
         R"({"kont_z_ksiegowaniami":2,"sprawdzone_obroty":2})"},
        {"a difference equal to the tolerance is no difference",
         {account("100", {{"S_6", "0.01"}}), account("101", {{"S_6", "-0.02"}})},
         {"BŁĄD | OBROTY A ZAPISY | NIEZGODNE_OBROTY_KONTA | Konto 101: S_6 w ZOiS=-0.02, a suma pozycji "
          "KontoZapis=0; roznica -0.02. | 3"},
         {R"({"konto":"101","test":"ZOiS / KontoZapis","pole":"S_6","w_xml":"-0.02","wyliczone":"0",)"
          R"("roznica":"-0.02","wiersz":3})"},
         R"({"tolerancja":"0.01"})",
         Json::object(),
         "0.01"},
        {"one unreadable posting skips both sides of a leaf",
         {account("100", {{"S_6", "5.00"}, {"S_7", "9.00"}}), posting("100", "5.00"), posting("100", "1,00")},
         {},
         {},
         R"({"pomiete_obroty":2,"sprawdzone_obroty":0,"kont_z_ksiegowaniami":1})"},
        {"a posting without amounts reads as 0 and 0",
         {account("100", {{"S_6", "0"}, {"S_7", "0"}}), posting("100", "", "")},
         {},
         {},
         R"({"pomiete_obroty":0,"sprawdzone_obroty":2,"kont_z_ksiegowaniami":1})"},
        {"a file for its whole fiscal year compares period and cumulative turnovers",
         {account("100", {{"S_6", "10.00"}, {"S_7", "1.00"}, {"S_8", "12.00"}, {"S_9", "1.0"}}),
          posting("100", "10.00")},
         {"OSTRZEŻENIE | OBROTY ZOIS | CALY_ROK_NARASTAJACO | Konto 100: plik za caly rok; S_6=10.00, S_8=12.00. | 2",
          "BŁĄD | OBROTY A ZAPISY | NIEZGODNE_OBROTY_KONTA | Konto 100: S_7 w ZOiS=1.00, a suma pozycji "
          "KontoZapis=0; roznica 1.00. | 2"},
         {R"({"konto":"100","test":"ZOiS / KontoZapis","pole":"S_7","w_xml":"1.00","wyliczone":"0",)"
          R"("roznica":"1.00","wiersz":2})"},
         R"({"pelny_rok_obrotowy":true,"rok_podatkowy_zgodny_z_okresem":true})",
         whole_year_2024()},
        {"a file for part of the year does not",
         {account("100", {{"S_6", "10.00"}, {"S_8", "12.00"}}), posting("100", "10.00")},
         {},
         {},
         R"({"pelny_rok_obrotowy":false,"rok_podatkowy_zgodny_z_okresem":false})",
         Json{{"DataOd", "2024-01-01"}, {"DataDo", "2024-06-30"}, {"RokDataOd", "2024-01-01"},
              {"RokDataDo", "2024-12-31"}}},
    };
    for (const Case& c : cases) check(c);
}

// Turnovers of P are held against the sum of its direct children: 60.00 + 40.00 = 100.00 against
// S_6=90.00 gives -10.00. If P has postings of its own, they join the period sum (100.00 + 5.00 =
// 105.00 against 110.00), and its cumulative turnovers and balances are not compared at all, which
// is why S_8=999.00 passes unreported. The counter sprawdzone_syntetyki covers only period
// turnovers of parents without own postings; sprawdzone_syntetyki_v3 covers every comparison made,
// balances included.
TEST(AccountingAuditChart, ParentsAgainstTheirDirectChildren) {
    // A sole unreadable posting leaves P as if it had none, so it is compared with its child alone
    // (1.00 against 2.00). Q has one readable and one unreadable posting, its own sum is unknown,
    // and nothing is compared. A field has to be present in the parent and in every child: C2
    // without S_8 rules out S_8 but not S_9, and D without S_5 rules out the opening balance of Q.
    // Parents follow their first child, so A comes before B although B stands higher in the
    // document.
    const std::vector<Case> cases = {
        {"a parent without postings of its own",
         {account("P", {{"S_6", "90.00"}, {"S_7", "0.00"}, {"S_8", "100.00"}, {"S_9", "7.00"}}),
          account("C1", {{"S_3", "P"}, {"S_6", "60.00"}, {"S_7", "0.00"}, {"S_8", "60.00"}, {"S_9", "0.00"}}),
          account("C2", {{"S_3", "P"}, {"S_6", "40.00"}, {"S_7", "0.00"}, {"S_8", "40.00"}, {"S_9", "5.00"}}),
          posting("C1", "60.00"), posting("C2", "40.00")},
         {"OSTRZEŻENIE | HIERARCHIA ZOIS | OBROTY_SYNTETYKI | Konto nadrzedne P: S_6=90.00; suma kont bezposrednio "
          "podrzednych=100.00; roznica=-10.00. | 2",
          "BŁĄD | HIERARCHIA ZOIS | NIEZGODNA_HIERARCHIA_OBROTOW | Konto nadrzedne P: S_9=7.00; suma kont "
          "bezposrednio podrzednych=5.00; roznica=2.00. | 2"},
         {R"({"konto":"P","test":"Suma kont podrzednych","pole":"S_6","w_xml":"90.00","wyliczone":"100.00",)"
          R"("roznica":"-10.00","wiersz":2})",
          R"({"konto":"P","test":"Suma kont podrzednych","pole":"S_9","w_xml":"7.00","wyliczone":"5.00",)"
          R"("roznica":"2.00","wiersz":2})"},
         R"({"sprawdzone_syntetyki":2,"sprawdzone_syntetyki_v3":4,"kont_koncowych":2,"sprawdzone_obroty":4})"},
        {"a parent with postings of its own: period turnovers with them, no cumulative ones, no balances",
         {account("P", {{"S_4", "50.00"}, {"S_5", "0.00"}, {"S_6", "110.00"}, {"S_7", "0.00"}, {"S_8", "999.00"},
                        {"S_9", "0.00"}}),
          account("C", {{"S_3", "P"}, {"S_4", "0.00"}, {"S_5", "0.00"}, {"S_6", "100.00"}, {"S_7", "0.00"},
                        {"S_8", "100.00"}, {"S_9", "0.00"}}),
          posting("P", "5.00"), posting("C", "100.00")},
         {"OSTRZEŻENIE | HIERARCHIA ZOIS | NIEZGODNA_HIERARCHIA_OBROTOW | Konto nadrzedne P: S_6=110.00; suma kont "
          "bezposrednio podrzednych i wlasnych zapisow=105.00; roznica=5.00. | 2"},
         {R"({"konto":"P","test":"Suma kont podrzednych","pole":"S_6","w_xml":"110.00","wyliczone":"105.00",)"
          R"("roznica":"5.00","wiersz":2})"},
         R"({"sprawdzone_syntetyki":0,"sprawdzone_syntetyki_v3":2})"},
        {"own postings that cannot all be read",
         {account("P", {{"S_6", "1.00"}}), account("C", {{"S_3", "P"}, {"S_6", "2.00"}}), posting("P", "x"),
          posting("C", "2.00"), account("Q", {{"S_6", "9.00"}}), account("D", {{"S_3", "Q"}, {"S_6", "1.00"}}),
          posting("Q", "1.00"), posting("Q", "bad"), posting("D", "1.00")},
         {"OSTRZEŻENIE | HIERARCHIA ZOIS | OBROTY_SYNTETYKI | Konto nadrzedne P: S_6=1.00; suma kont bezposrednio "
          "podrzednych=2.00; roznica=-1.00. | 2"},
         {R"({"konto":"P","test":"Suma kont podrzednych","pole":"S_6","w_xml":"1.00","wyliczone":"2.00",)"
          R"("roznica":"-1.00","wiersz":2})"},
         R"({"sprawdzone_syntetyki":1,"sprawdzone_syntetyki_v3":1,"kont_z_ksiegowaniami":3})"},
        {"a field missing in one child is not compared",
         {account("P", {{"S_8", "10.00"}, {"S_9", "1.00"}}), account("C1", {{"S_3", "P"}, {"S_8", "10.00"}, {"S_9", "0"}}),
          account("C2", {{"S_3", "P"}, {"S_9", "0"}})},
         {"BŁĄD | HIERARCHIA ZOIS | NIEZGODNA_HIERARCHIA_OBROTOW | Konto nadrzedne P: S_9=1.00; suma kont "
          "bezposrednio podrzednych=0; roznica=1.00. | 2"},
         {R"({"konto":"P","test":"Suma kont podrzednych","pole":"S_9","w_xml":"1.00","wyliczone":"0",)"
          R"("roznica":"1.00","wiersz":2})"},
         R"({"sprawdzone_syntetyki":0,"sprawdzone_syntetyki_v3":1})"},
        {"parent balances: opening and closing",
         {account("P", {{"S_4", "100.00"}, {"S_5", "0.00"}, {"S_10", "80.00"}, {"S_11", "10.00"}}),
          account("C1", {{"S_3", "P"}, {"S_4", "60.00"}, {"S_5", "0.00"}, {"S_10", "50.00"}, {"S_11", "0.00"}}),
          account("C2", {{"S_3", "P"}, {"S_4", "30.00"}, {"S_5", "0.00"}, {"S_10", "30.00"}, {"S_11", "5.00"}}),
          account("Q", {{"S_4", "1"}, {"S_5", "0"}}), account("D", {{"S_3", "Q"}, {"S_4", "1"}})},
         {"BŁĄD | HIERARCHIA ZOIS | NIEZGODNE_SALDO_SYNTETYKI | Konto nadrzedne P: saldo netto (S_4-S_5)=100.00; "
          "suma sald kont bezposrednio podrzednych=90.00; roznica=10.00. | 2",
          "BŁĄD | HIERARCHIA ZOIS | NIEZGODNE_SALDO_SYNTETYKI | Konto nadrzedne P: saldo netto (S_10-S_11)=70.00; "
          "suma sald kont bezposrednio podrzednych=75.00; roznica=-5.00. | 2"},
         {R"x({"konto":"P","test":"Suma sald kont podrzednych (BO)","pole":"S_4-S_5","w_xml":"100.00",)x"
          R"("wyliczone":"90.00","roznica":"10.00","wiersz":2})",
          R"x({"konto":"P","test":"Suma sald kont podrzednych (SALDO_KONCOWE)","pole":"S_10-S_11",)x"
          R"("w_xml":"70.00","wyliczone":"75.00","roznica":"-5.00","wiersz":2})"},
         R"({"sprawdzone_syntetyki_v3":2})"},
        {"parents in the order of their first child",
         {account("B", {{"S_6", "1"}}), account("A", {{"S_6", "1"}}), account("a1", {{"S_3", "A"}, {"S_6", "2"}}),
          account("b1", {{"S_3", "B"}, {"S_6", "3"}}), posting("a1", "2"), posting("b1", "3")},
         {"OSTRZEŻENIE | HIERARCHIA ZOIS | OBROTY_SYNTETYKI | Konto nadrzedne A: S_6=1; suma kont bezposrednio "
          "podrzednych=2; roznica=-1. | 3",
          "OSTRZEŻENIE | HIERARCHIA ZOIS | OBROTY_SYNTETYKI | Konto nadrzedne B: S_6=1; suma kont bezposrednio "
          "podrzednych=3; roznica=-2. | 2"},
         {R"({"konto":"A","test":"Suma kont podrzednych","pole":"S_6","w_xml":"1","wyliczone":"2","roznica":"-1",)"
          R"("wiersz":3})",
          R"({"konto":"B","test":"Suma kont podrzednych","pole":"S_6","w_xml":"1","wyliczone":"3","roznica":"-2",)"
          R"("wiersz":2})"}},
    };
    for (const Case& c : cases) check(c);
}

// Both flags come from comparing the file's period, DataOd to DataDo, with the fiscal year and
// with the tax year.
TEST(AccountingAuditPeriod, FlagsFromTheHeaderDates) {
    struct PeriodCase {
        Json metadata;
        bool fiscal_year;
        bool tax_year;
    };
    Json tax_year_differs = whole_year_2024();
    // The tax year now begins before the file's period, so only the tax-year flag falls; the
    // fiscal-year dates still match.
    tax_year_differs["RokPdDataOd"] = "2023-07-01";
    // Dates are compared as days, not as text: 20240101 and the week date 2024-W01-1 (Monday of
    // week 1) both mean 2024-01-01. An unreadable RokPdDataDo does not clear the tax-year flag.
    Json other_forms = {{"DataOd", "20240101"}, {"DataDo", "2024-12-31"}, {"RokDataOd", "2024-W01-1"},
                        {"RokDataDo", "2024-12-31"}, {"RokPdDataOd", "2024-01-01"}, {"RokPdDataDo", "bad"}};
    Json unreadable = whole_year_2024();
    // The trailing space makes the date unreadable. Without an end of the period neither flag can
    // be true.
    unreadable["DataDo"] = "2024-12-31 ";
    Json missing = whole_year_2024();
    // Nothing stands in for a missing fiscal-year date, unlike the tax-year dates, so both flags
    // fall.
    missing.erase("RokDataOd");
    for (const PeriodCase& c : {
             PeriodCase{whole_year_2024(), true, true},  // no tax-year dates: the fiscal year is the tax year
             PeriodCase{tax_year_differs, true, false},
             PeriodCase{other_forms, true, true},
             PeriodCase{unreadable, false, false},
             PeriodCase{missing, false, false},
         }) {
        // The body is empty because the flags depend on the header alone.
        const model::FileResult result = audit({}, c.metadata);
        // These cases have no name, so the header dump identifies the one that failed.
        EXPECT_EQ(result.accounting_json()["pelny_rok_obrotowy"], c.fiscal_year) << c.metadata.dump();
        EXPECT_EQ(result.accounting_json()["rok_podatkowy_zgodny_z_okresem"], c.tax_year) << c.metadata.dump();
    }
}

TEST(AccountingAuditRows, RowsBeyond350AreSpooledAndCounted) {
    std::vector<std::string> body;
    // Each account is a leaf with S_6=1.00 and no postings, so it yields exactly one finding and
    // one row: 351 in all, one more than the result keeps in memory.
    for (int i = 1; i <= 351; ++i) body.push_back(account("K" + std::to_string(i), {{"S_6", "1.00"}}));
    const model::FileResult result = audit(body);

    EXPECT_EQ(result.reconciliation.size(), 350u);
    EXPECT_EQ(result.accounting_json()["niepokazane_roznice"], 1);
    EXPECT_EQ(keys(result.accounting_json())[9], "niepokazane_roznice");  // keeps its place in the map
    // The total covers both parts: 350 rows kept and 1 spooled. The issues below are not cut off
    // at that limit.
    EXPECT_EQ(result.reconciliation_total(), 351);
    EXPECT_EQ(result.issues.size(), 351u);

    auto reader = result.iter_all_reconciliation();
    // The reader returns an empty optional at its end, which would overwrite the last row if only
    // one variable were used.
    std::optional<model::ReconciliationRow> row, last;
    while ((row = reader.next())) last = row;
    // A fatal check, because the next line dereferences the row.
    ASSERT_TRUE(last);
    EXPECT_EQ(model::row_to_json(*last).dump(), R"({"konto":"K351","test":"ZOiS / KontoZapis","pole":"S_6","w_xml":"1.00",)"
                            R"("wyliczone":"0","roznica":"1.00","wiersz":352})");
}

TEST(AccountingAuditSteps, FindingsComeOutInStepOrder) {
    AccountingOptions options;
    // Account 777 is not in the chart below, which provokes KONTO_MAPY_NIEOBECNE. The expected K_3
    // has no counterpart in the RPD element, which holds only K_1, and leads to
    // RPD_ROZNICA_Z_OCZEKIWANA.
    options.expected_pd = {{"777", "PD1"}};
    options.expected_rpd = {{"K_3", *platform::Decimal::parse("1")}};
    // Document order is the reverse of the step order; the findings still follow the steps.
    model::FileResult result("a.xml");
    // The header has to be in place before the audit runs, since the period is read from it. The
    // year is complete, but no account has both S_6 and S_8 or both S_7 and S_9, so the whole-year
    // comparison adds no code to the list.
    result.header = veltrona::testing::header_of(whole_year_2024());
    audit_into(result,
               jpk({"<RPD><K_1>5.00</K_1></RPD>",
                    entry({{"D_1", "1"}, {"D_2", "KASA"}}, {posting("", "1.00")}),
                    account("P", {{"S_6", "1"}}), account("C", {{"S_3", "P"}, {"S_6", "0"}}),
                    account("R", {{"S_4", "0"}, {"S_5", "0"}, {"S_8", "0"}, {"S_9", "0"}, {"S_10", "1"}, {"S_11", "0"}}),
                    account("X", {{"S_3", "Y"}}), account("Y", {{"S_3", "X"}}), account("Z", {{"S_3", "nope"}}),
                    account("T", {{"S_8", "0.00"}, {"S_9", "7.00"}, {"S_12_3", "PD1"}})}),
               &options);
    // Only the codes are compared, as this test is about order. The chart comes first: Z with its
    // missing parent, the cycle of X and Y, the balance of R (0 against 1), then P against C (1
    // against 0). The one-sided entry and the findings on the map and RPD follow, although RPD and
    // the entry open the document.
    std::vector<std::string> codes;
    for (const model::Issue& issue : result.issues) codes.push_back(issue.code);
    EXPECT_EQ(codes, (std::vector<std::string>{"BRAK_NADRZEDNEGO", "CYKL_KONT", "SALDO_NIEZGODNE",
                                               "OBROTY_SYNTETYKI", "DEKRET_NIEBILANSOWANY", "KONTO_MAPY_NIEOBECNE",
                                               "RPD_ROZNICA_Z_OCZEKIWANA", "RPD_PD_DO_WYJASNIENIA"}));
}

// Account 300 is the trigger: 9E+999999 + 9E+999999 is too large for the decimal type. Accounts
// 100 and 200 stand before it and fail in ordinary ways, so their findings must survive. Account
// 400 (5.00 against a posting of 1.00) and the one-sided entry would be reported by later steps,
// and their absence shows that the audit stopped.
TEST(AccountingAuditOverflow, AnOverflowEndsTheAuditAndKeepsEarlierFindings) {
    model::FileResult result("a.xml");
    const std::string xml = jpk({
        account("100", {{"S_3", "10"}}),
        account("200", {{"S_4", "1.00"}, {"S_5", "0"}, {"S_8", "0"}, {"S_9", "0"}, {"S_10", "2.00"}, {"S_11", "0"}}),
        account("300", {{"S_4", "9E+999999"}, {"S_5", "0"}, {"S_8", "9E+999999"}, {"S_9", "0"}, {"S_10", "0"},
                        {"S_11", "0"}}),
        account("400", {{"S_6", "5.00"}}),
        entry({{"D_1", "1"}}, {posting("400", "1.00")}),
    });
    platform::XmlParseOutcome parsed = platform::parse_xml_memory(xml);
    // Fatal, because the next statement dereferences the document.
    ASSERT_TRUE(parsed.document);
    // The tree copy is a temporary that lives until the end of the full expression, so the node
    // from top() stays valid for the whole audit. The result is passed by reference and can
    // therefore still be read after the exception.
    EXPECT_THROW(run_accounting_audit(platform::XmlTreeCopy(xmlDocGetRootElement(parsed.document.get())).top(), result),
                 platform::DecimalOverflow);

    EXPECT_EQ(findings(result),
              (std::vector<std::string>{
                  "OSTRZEŻENIE | PLAN KONT | BRAK_NADRZEDNEGO | Konto 100 wskazuje S_3=10, ale konto nadrzedne nie "
                  "wystepuje w ZOiS. | 2",
                  "BŁĄD | SALDA ZOIS | SALDO_NIEZGODNE | Konto 200: saldo netto S_10-S_11=2.00, a BO + obroty "
                  "narastajaco=1.00; roznica 1.00. | 3"}));
    EXPECT_EQ(result.reconciliation.size(), 1u);
    // Only account 200 counts as checked; the sum for 300 overflowed before it could be counted.
    EXPECT_EQ(result.accounting_json()["sprawdzone_salda"], 1);
    // All four accounts are counted, since the register is complete before any balance is
    // calculated.
    EXPECT_EQ(result.accounting_json()["kont"], 4);
    EXPECT_FALSE(result.accounting_json().contains("grupy_pd"));  // the journal steps did not run
}

}  // namespace
}  // namespace veltrona::accounting
