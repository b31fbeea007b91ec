/*
 * Runs small JPK documents, built as strings, through check_business and compares the resulting
 * findings, control sums and metadata with literal expectations. jpk() lays out a fixture, check()
 * parses it and collects a model::FileResult, and describe_all() or codes() turns the findings
 * into comparable strings. The JSON helpers from the support header expose the sums and metadata.
 * Expected lists are compared in order, so they pin the sequence of findings as well as their
 * content. Reported lines follow from the fixture layout, so moving or adding a body entry shifts
 * the numbers expected further down.
 */
#include "support/result_fields.h"
#include "core/business_checks.h"

#include "platform/xml.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace veltrona::core {
namespace {

// A JPK document: the root on line 1, then each body entry on a line of its own (line 2, 3, ...).
std::string jpk(std::initializer_list<std::string> body,
                const std::string& root = "JPK xmlns=\"http://jpk.mf.gov.pl/wzor/2024/09/04/09041/\"",
                const std::string& end = "JPK") {
    // The opening tag takes the whole root string, attributes included, while the closing tag
    // needs the bare name. A caller that changes the name therefore has to pass both, as the
    // prefixed x:JPK test does.
    std::string xml = "<" + root + ">\n";
    for (const std::string& line : body) xml += line + "\n";
    return xml + "</" + end + ">\n";
}

// Starts from an empty result for each call, so findings never carry over between fixtures or loop
// rounds.
model::FileResult check(const std::string& xml) {
    model::FileResult result("a.xml");
    platform::XmlParseOutcome parsed = platform::parse_xml_memory(xml);
    // A fixture that fails to parse would leave no document to take a root from. ADD_FAILURE marks
    // the test as failed yet lets this value-returning helper go on to its return, which the fatal
    // gtest macros do not allow.
    if (!parsed.document) {
        ADD_FAILURE() << "fixture does not parse";
        return result;
    }
    // The XmlTreeCopy temporary lives until the end of this full expression, so what top() gives
    // stays usable for the whole call. Keeping top() in a variable and calling later would outlive
    // it.
    check_business(platform::XmlTreeCopy(xmlDocGetRootElement(parsed.document.get())).top(), result);
    return result;
}

// One finding as "level | area | code | message | line" for readable comparisons.
std::vector<std::string> describe_all(const model::FileResult& result) {
    std::vector<std::string> lines;
    for (const model::Issue& issue : result.issues) {
        lines.push_back(model::level_text(issue.level) + " | " + issue.category + " | " + issue.code + " | " + issue.message + " | " +
                        (issue.line ? std::to_string(*issue.line) : "-"));
    }
    return lines;
}

// Keeps the order of the findings and drops their text, for tests that are about which findings
// appear and in what sequence.
std::vector<std::string> codes(const model::FileResult& result) {
    std::vector<std::string> all;
    for (const model::Issue& issue : result.issues) all.push_back(issue.code);
    return all;
}

// Appends whole strings, so a two-byte UTF-8 character repeated 257 times gives 257 code points in
// 514 bytes. A count of zero or less gives an empty string.
std::string repeat(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

// Shared by the fixtures that leave out Ctrl. It stands first in their expected lists, and it has
// no line because there is no element to point at.
const std::string NO_CTRL = "OSTRZEŻENIE | SPÓJNOŚĆ | BRAK_CTRL | Nie znaleziono sekcji Ctrl - sprawdz kompletność "
                            "pliku i XSD. | -";

// The check digit is the weighted sum of the first nine digits modulo 11, with weights 6, 5, 7, 2,
// 3, 4, 5, 6, 7. For 5260250274 that is 30+10+42+0+6+20+0+12+49 = 169, and 169 mod 11 = 4, the
// last digit. A remainder of 10 fits no single digit, so such a number is invalid whatever it ends
// in.
TEST(BusinessChecksNip, WeightedCheckDigit) {
    struct Case {
        const char* value;
        bool valid;
    };
    for (const Case c : {
             // The one accepted value; each rejected one below breaks a single aspect of the
             // format or the sum. The last literal is split after its hex escape because the
             // digits that follow would otherwise be read as part of the escape.
             Case{"5260250274", true},
             Case{"5260250275", false},               // wrong check digit
             Case{"1234567890", false},               // remainder 10, last digit 0
             Case{"1000000160", false},               // remainder 10 again
             Case{"0123456789", false},               // check digit right, but starts with 0
             Case{"526025027", false},                // nine digits
             Case{"52602502740", false},              // eleven digits
             Case{"526-025-02-74", false},            // separators are not removed
             Case{"PL5260250274", false},             // nor a country prefix
             Case{" 5260250274", false},              // nor white space
             Case{"", false},
             Case{"\xD9\xA5" "260250274", false},     // ARABIC-INDIC DIGIT FIVE
         }) {
        EXPECT_EQ(valid_polish_nip(c.value), c.valid) << c.value;
    }
}

// Every declared value matches: 2 journals, D_11 adding up to 1000.00 + 250.50 = 1250.50, 4
// postings, and 1250.50 on both the debit side (Z_4) and the credit side (Z_7).
TEST(BusinessChecksControlSums, ConsistentDocumentHasNoFindings) {
    // An empty Z_7 and a blank Z_4 count as no amount, not as an unreadable one, and the D_3 of
    // "null" is not looked up among the contractors. The processing instruction between the
    // journal's elements must not disturb the reading.
    model::FileResult result = check(jpk({
        "<Kontrahent><T_1>K1</T_1><T_2>PL</T_2><T_3>5260250274</T_3></Kontrahent>",
        "<ZOiS><ZOiS1><S_1>100</S_1></ZOiS1><ZOiS1><S_1>200</S_1></ZOiS1></ZOiS>",
        "<Dziennik><D_3>K1</D_3><D_11>1000.00</D_11>",
        "<KontoZapis><Z_3>100</Z_3><Z_4>1000.00</Z_4></KontoZapis>",
        "<KontoZapis><Z_3>200</Z_3><Z_7>1000</Z_7></KontoZapis></Dziennik>",
        "<Dziennik><D_3>null</D_3><D_11>250.50</D_11><?notatka tekst?>",
        "<KontoZapis><Z_3>100</Z_3><Z_4>250.5</Z_4><Z_7></Z_7></KontoZapis>",
        "<KontoZapis><Z_3>200</Z_3><Z_4> </Z_4><Z_7>250.50</Z_7></KontoZapis></Dziennik>",
        "<Ctrl><C_1>2.00</C_1><C_2>1250.5</C_2><C_3>4</C_3><C_4>1250.50</C_4><C_5>1250.5</C_5></Ctrl>",
    }));
    EXPECT_EQ(describe_all(result), std::vector<std::string>{});
    // Declared values keep their written form and are compared as numbers, so "2.00" agrees with
    // 2. A computed sum shows the largest number of decimals among its terms: 1000 + 250.50 gives
    // 1250.50.
    EXPECT_EQ(veltrona::testing::control_sums_json(result).dump(),
              R"({"C_1":{"deklarowane":"2.00","obliczone":"2","zgodność":true},)"
              R"("C_2":{"deklarowane":"1250.5","obliczone":"1250.50","zgodność":true},)"
              R"("C_3":{"deklarowane":"4","obliczone":"4","zgodność":true},)"
              R"("C_4":{"deklarowane":"1250.50","obliczone":"1250.50","zgodność":true},)"
              R"("C_5":{"deklarowane":"1250.5","obliczone":"1250.50","zgodność":true}})");
    // NIP is listed even though the fixture has none, whereas the other header fields are left out
    // when absent.
    EXPECT_EQ(veltrona::testing::metadata_json(result).dump(),
              R"({"NIP":"","Liczba_dziennikow":"2","Liczba_zapisow_na_kontach":"4","Liczba_kont_ZOiS":"2",)"
              R"("Liczba_kontrahentow":"1"})");
}

TEST(BusinessChecksControlSums, DeclaredValuesThatAreMissingWrongOrUnreadable) {
    model::FileResult result = check(jpk({
        "<ZOiS><ZOiS2><S_1>A</S_1></ZOiS2><ZOiS2><S_1>B</S_1></ZOiS2></ZOiS>",
        "<Dziennik><D_11>10</D_11>",
        "<KontoZapis><Z_3>A</Z_3><Z_4>10</Z_4></KontoZapis>",
        "<KontoZapis><Z_3>B</Z_3><Z_7>10</Z_7></KontoZapis></Dziennik>",
        "<!-- sekcja kontrolna -->",
        "<Ctrl>",
        "<C_1/><C_2>1 250,50</C_2><C_3>+7.0</C_3><C_5> 10.000 </C_5></Ctrl>",
    }));
    // An empty C_1 and an absent C_4 give the same text with empty quotes. A space or comma inside
    // a number makes it unreadable, but a leading plus is accepted, so +7.0 is compared with the 2
    // postings. C_5 yields nothing because its outer spaces are dropped and 10.000 equals 10.
    EXPECT_EQ(describe_all(result),
              (std::vector<std::string>{
                  "OSTRZEŻENIE | SUMY KONTROLNE | NIEPOPRAWNE_CTRL | C_1: brak wartości lub wartość nie jest "
                  "liczbą: ''. | 7",
                  "OSTRZEŻENIE | SUMY KONTROLNE | NIEPOPRAWNE_CTRL | C_2: brak wartości lub wartość nie jest "
                  "liczbą: '1 250,50'. | 7",
                  "BŁĄD | SUMY KONTROLNE | NIEZGODNE_CTRL | C_3: wykazano +7.0, obliczono 2. | 7",
                  "OSTRZEŻENIE | SUMY KONTROLNE | NIEPOPRAWNE_CTRL | C_4: brak wartości lub wartość nie jest "
                  "liczbą: ''. | 7",
              }));
    // The computed value is recorded even where the declared one is unusable; agreement is then
    // false.
    EXPECT_EQ(veltrona::testing::control_sums_json(result).dump(),
              R"({"C_1":{"deklarowane":"","obliczone":"1","zgodność":false},)"
              R"("C_2":{"deklarowane":"1 250,50","obliczone":"10","zgodność":false},)"
              R"("C_3":{"deklarowane":"+7.0","obliczone":"2","zgodność":false},)"
              R"("C_4":{"deklarowane":"","obliczone":"10","zgodność":false},)"
              R"("C_5":{"deklarowane":"10.000","obliczone":"10","zgodność":true}})");
}

TEST(BusinessChecksControlSums, WithoutCtrlTheOtherChecksStillRun) {
    // Ctrl counts only as a direct child of the root; null in any case is no account reference.
    model::FileResult result = check(jpk({
        "<Dziennik><D_3>K9</D_3><D_11>5</D_11>",
        "<KontoZapis><Z_3>null</Z_3><Z_4>100.00</Z_4></KontoZapis>",
        "<KontoZapis><Z_3>NULL</Z_3><Z_4>5.5</Z_4><Z_7>100</Z_7></KontoZapis></Dziennik>",
        "<Inne><Ctrl><C_1>1</C_1></Ctrl></Inne>",
    }));
    // Debits are 100.00 + 5.5 = 105.50 against credits of 100. The missing chart of accounts
    // brings no finding here, since neither posting refers to an account.
    EXPECT_EQ(describe_all(result),
              (std::vector<std::string>{
                  NO_CTRL,
                  "OSTRZEŻENIE | SPÓJNOŚĆ | BRAK_KONTRAHENTA | Kod D_3='K9' nie wystepuje w polach T_1 sekcji "
                  "Kontrahent. | 2",
                  "OSTRZEŻENIE | RACHUNKOWOŚĆ | WN_MA | Sumy zapisow Wn (105.50) i Ma (100) sa rozne; sprawdz "
                  "bilansowanie. | -",
              }));
    // Without a Ctrl section there is nothing declared to compare, so no control sums are stored,
    // yet the counts still reach the metadata.
    EXPECT_TRUE(result.control_sums.empty());
    EXPECT_EQ(veltrona::testing::metadata_json(result)["Liczba_zapisow_na_kontach"], "2");
}

// The four unreadable amounts are D_11 "12,50", Z_4 "abc", the absent D_11 of the second journal
// and D_11 "NaN". D_11 is thus required in a journal, while a posting may lack Z_4 or Z_7 without
// being counted.
TEST(BusinessChecksControlSums, UnreadableAmountsAreCountedAndLeftOut) {
    model::FileResult result = check(jpk({
        "<ZOiS><ZOiS1><S_1>A</S_1></ZOiS1></ZOiS>",
        "<Dziennik><D_11>12,50</D_11>",
        "<KontoZapis><Z_3>A</Z_3><Z_4>abc</Z_4><Z_7>3</Z_7></KontoZapis></Dziennik>",
        "<Dziennik>",
        "<KontoZapis><Z_3>A</Z_3><Z_4>4</Z_4></KontoZapis></Dziennik>",
        "<Dziennik><D_11>NaN</D_11></Dziennik>",
        "<Ctrl><C_1>3</C_1><C_2>0.00</C_2><C_3>2</C_3><C_4>4</C_4><C_5>3</C_5></Ctrl>",
    }));
    // A bad amount drops out alone: the posting with "abc" still adds its credit of 3. That leaves
    // debit 4 against credit 3, which match C_4 and C_5 but not each other.
    EXPECT_EQ(describe_all(result),
              (std::vector<std::string>{
                  "OSTRZEŻENIE | SUMY KONTROLNE | BLEDNE_LICZBY | Nie udalo sie odczytac 4 kwot; wyniki sum moga "
                  "byc niepelne. | -",
                  "OSTRZEŻENIE | RACHUNKOWOŚĆ | WN_MA | Sumy zapisow Wn (4) i Ma (3) sa rozne; sprawdz "
                  "bilansowanie. | -",
              }));
    // With no readable D_11 the sum is a plain 0, which agrees with the declared 0.00.
    EXPECT_EQ(veltrona::testing::control_sums_json(result)["C_2"].dump(), R"({"deklarowane":"0.00","obliczone":"0","zgodność":true})");
}

// One-sided postings on off-balance accounts (tax marks with a PB segment, as the official list
// writes them) count in C_4 and C_5 but not in the comparison of debit with credit.
TEST(BusinessChecksControlSums, OffBalancePostingsStayOutOfTheDebitCreditComparison) {
    struct Case {
        std::string label;
        std::string off_balance_mark;
        std::string other_credit;
        std::vector<std::string> findings;
    };
    // Account 090 receives a one-sided credit of 500.00 in each case, and its mark decides whether
    // that enters the comparison. With PD1_1 it does, so the credits become 100.00 + 500.00 =
    // 600.00. The lower-case pd3_pb shows that letter case does not matter.
    const std::vector<Case> cases = {
        {"mark with the PB segment inside", "PD4_PB_1", "100.00", {}},
        {"mark with the PB segment at the end", "pd3_pb", "100.00", {}},
        {"any other difference is still reported", "PD8_PB_2", "99.00",
         {"OSTRZEŻENIE | RACHUNKOWOŚĆ | WN_MA | Sumy zapisow Wn (100.00) i Ma (99.00) sa rozne; sprawdz "
          "bilansowanie. | -"}},
        {"a mark without a PB segment is on the balance sheet", "PD1_1", "100.00",
         {"OSTRZEŻENIE | RACHUNKOWOŚĆ | WN_MA | Sumy zapisow Wn (100.00) i Ma (600.00) sa rozne; sprawdz "
          "bilansowanie. | -"}},
    };
    for (const Case& c : cases) {
        // The mark sits in S_12_3 of the chart record, while the amount sits in a posting that
        // names the account by Z_3, so the check has to join the two through S_1.
        model::FileResult result = check(jpk({
            "<ZOiS><ZOiS7><S_1>100</S_1></ZOiS7><ZOiS7><S_1>200</S_1></ZOiS7>",
            "<ZOiS7><S_1>090</S_1><S_12_3>" + c.off_balance_mark + "</S_12_3></ZOiS7></ZOiS>",
            "<Dziennik><D_11>100.00</D_11><KontoZapis><Z_3>100</Z_3><Z_4>100.00</Z_4></KontoZapis>",
            "<KontoZapis><Z_3>200</Z_3><Z_7>" + c.other_credit + "</Z_7></KontoZapis></Dziennik>",
            "<Dziennik><D_11>500.00</D_11><KontoZapis><Z_3>090</Z_3><Z_7>500.00</Z_7></KontoZapis></Dziennik>",
        }));
        // These fixtures have no Ctrl, so its warning comes ahead of the finding about debit and
        // credit.
        std::vector<std::string> expected = {NO_CTRL};
        expected.insert(expected.end(), c.findings.begin(), c.findings.end());
        EXPECT_EQ(describe_all(result), expected) << c.label;
    }
}

// Postings to `missing` accounts absent from a one-account chart, each on its own line,
// every one used twice (only the first use counts), plus postings to the known account.
std::string postings_to_missing_accounts(int missing) {
    std::string xml = "<JPK>\n<ZOiS><ZOiS4><S_1>K000</S_1></ZOiS4></ZOiS>\n<Dziennik><D_11>0</D_11>\n";
    for (int round = 0; round < 2; ++round) {
        for (int i = 1; i <= missing; ++i) {
            xml += "<KontoZapis><Z_3>X" + std::to_string(i) + "</Z_3></KontoZapis>\n";
            xml += "<KontoZapis><Z_3>K000</Z_3></KontoZapis>\n";
        }
    }
    return xml + "</Dziennik>\n</JPK>\n";
}

// The values sit on both sides of the limit: 40 missing accounts are listed in full with no
// summary, and 41 give 40 findings plus a summary for the remaining 1.
TEST(BusinessChecksAccounts, MissingAccountsAreCappedAtForty) {
    struct Case {
        int missing;
        const char* summary;  // nullptr: no summary finding
    };
    for (const Case c : {Case{1, nullptr}, Case{40, nullptr}, Case{41, "Pozostale konta bez ZOiS: 1."},
                         Case{45, "Pozostale konta bez ZOiS: 5."}}) {
        model::FileResult result = check(postings_to_missing_accounts(c.missing));
        std::vector<std::string> expected = {NO_CTRL};
        for (int i = 1; i <= c.missing && i <= 40; ++i) {
            // X<i> is first used on line 4 + 2 * (i - 1).
            expected.push_back("BŁĄD | SPÓJNOŚĆ | BRAK_KONTA_W_ZOIS | Konto Z_3='X" + std::to_string(i) +
                               "' nie wystepuje w polach S_1 sekcji ZOiS. | " + std::to_string(4 + 2 * (i - 1)));
        }
        if (c.summary != nullptr) {
            expected.push_back(std::string("BŁĄD | SPÓJNOŚĆ | BRAK_KONTA_W_ZOIS_WIECEJ | ") + c.summary + " | -");
        }
        EXPECT_EQ(describe_all(result), expected) << c.missing;
    }
}

// One S_1 is blank and the other record has none, so the chart holds no usable identifier. A
// single warning then replaces an error for each posted account.
TEST(BusinessChecksAccounts, PostingsWithoutAnyChartIdentifier) {
    model::FileResult result = check(jpk({
        "<ZOiS><ZOiS1><S_1> </S_1></ZOiS1><ZOiS2/></ZOiS>",
        "<Dziennik><D_11>1</D_11>",
        "<KontoZapis><Z_3>A</Z_3><Z_4>1</Z_4></KontoZapis>",
        "<KontoZapis><Z_3>B</Z_3><Z_7>1</Z_7></KontoZapis></Dziennik>",
        "<Ctrl><C_1>1</C_1><C_2>1</C_2><C_3>2</C_3><C_4>1</C_4><C_5>1</C_5></Ctrl>",
    }));
    EXPECT_EQ(describe_all(result),
              (std::vector<std::string>{"OSTRZEŻENIE | SPÓJNOŚĆ | BRAK_DANYCH_ZOIS | Sa zapisy na kontach, lecz nie "
                                        "odnaleziono kont S_1 w wezle ZOiS. | -"}));
    EXPECT_EQ(veltrona::testing::metadata_json(result)["Liczba_kont_ZOiS"], "0");
}

// An identifier is a duplicate when different chart records share it, whichever of ZOiS1 to ZOiS8
// they are. The metadata counts distinct identifiers, so 201, 201, 202 gives 2.
TEST(BusinessChecksAccounts, DuplicateIdentifiersAcrossChartRecords) {
    struct Case {
        const char* name;
        std::string chart;
        std::vector<std::string> expected;
        const char* distinct;
    };
    // In the second case ten identifiers repeat and X brings the distinct count to 11. X is no
    // duplicate, because ZOiS9 and ZOiS10 are not read as chart records. A second S_1 within one
    // record is ignored too. In code point order Z1 and the one starting with a non-ASCII letter
    // come last, so they fall outside the eight examples.
    const std::vector<Case> cases = {
        {"one identifier in ZOiS1 and ZOiS3",
         "<ZOiS1><S_1>201</S_1></ZOiS1><ZOiS3><S_1>201</S_1></ZOiS3><ZOiS3><S_1>202</S_1></ZOiS3>",
         {"OSTRZEŻENIE | SPÓJNOŚĆ | POWTORZONE_KONTA | Powtorzono identyfikator S_1 dla 1 kont. Przyklad: 201 | -"},
         "2"},
        {"ten duplicates: the first eight by code point, no final full stop",
         "<ZOiS1><S_1>\xC4\x84" "1</S_1><S_1>ignored second S_1</S_1></ZOiS1><ZOiS8><S_1>\xC4\x84" "1</S_1></ZOiS8>"
         "<ZOiS2><S_1>Z1</S_1></ZOiS2><ZOiS2><S_1>Z1</S_1></ZOiS2><ZOiS2><S_1>Z1</S_1></ZOiS2>"
         "<ZOiS5><S_1>9</S_1></ZOiS5><ZOiS5><S_1>9</S_1></ZOiS5><ZOiS6><S_1>10</S_1></ZOiS6><ZOiS6><S_1>10</S_1></ZOiS6>"
         "<ZOiS7><S_1>E</S_1></ZOiS7><ZOiS7><S_1>E</S_1></ZOiS7><ZOiS7><S_1>D</S_1></ZOiS7><ZOiS7><S_1>D</S_1></ZOiS7>"
         "<ZOiS4><S_1>C</S_1></ZOiS4><ZOiS4><S_1>C</S_1></ZOiS4><ZOiS4><S_1>B</S_1></ZOiS4><ZOiS4><S_1>B</S_1></ZOiS4>"
         "<ZOiS1><S_1>A</S_1></ZOiS1><ZOiS1><S_1>A</S_1></ZOiS1><ZOiS1><S_1>201</S_1></ZOiS1><ZOiS1><S_1>201</S_1></ZOiS1>"
         "<ZOiS8><S_1>X</S_1></ZOiS8><ZOiS9><S_1>X</S_1></ZOiS9><ZOiS10><S_1>X</S_1></ZOiS10>",
         {"OSTRZEŻENIE | SPÓJNOŚĆ | POWTORZONE_KONTA | Powtorzono identyfikator S_1 dla 10 kont. Przyklad: 10, 201, "
          "9, A, B, C, D, E | -"},
         "11"},
    };
    for (const Case& c : cases) {
        // The zeros in Ctrl are correct for a document without journals, which leaves the
        // duplicates as the sole source of findings.
        model::FileResult result = check(jpk({"<ZOiS>" + c.chart + "</ZOiS>",
                                       "<Ctrl><C_1>0</C_1><C_2>0</C_2><C_3>0</C_3><C_4>0</C_4><C_5>0</C_5></Ctrl>"}));
        EXPECT_EQ(describe_all(result), c.expected) << c.name;
        EXPECT_EQ(veltrona::testing::metadata_json(result)["Liczba_kont_ZOiS"], c.distinct) << c.name;
    }
}

TEST(BusinessChecksContractors, CodesNipsAndCrossReferences) {
    // Differs by one character from the longest allowed code. Since even the valid one takes 512
    // bytes, a limit counted in bytes would reject both.
    const std::string too_long = repeat("\xC4\x85", 257);  // 257 code points, 514 bytes
    const std::string longest = repeat("\xC4\x85", 256);
    // Country codes are trimmed and compared without regard to case, so "pl" and " PL " both call
    // for a NIP check, while DE does not. The T_1 holding just a no-break space counts as empty.
    model::FileResult result = check(jpk({
        "<Kontrahent><T_1>K1</T_1><T_2>pl</T_2><T_3>123-456-78-90</T_3></Kontrahent>",
        "<Kontrahent><T_1>K2</T_1><T_2>DE</T_2><T_3>DE-XYZ</T_3></Kontrahent>",
        "<Kontrahent><T_1>" + too_long + "</T_1><T_2>PL</T_2><T_3>5260250274</T_3></Kontrahent>",
        "<Kontrahent><T_1>" + longest + "</T_1></Kontrahent>",
        "<Kontrahent><T_1>\xC2\xA0</T_1><T_2> PL </T_2><T_3>1234567890</T_3></Kontrahent>",
        "<Kontrahent><T_1>K2</T_1><T_2>PL</T_2><T_3>5260250274</T_3></Kontrahent>",
        "<Kontrahent><T_1>K3's</T_1><T_2>PL</T_2><T_3>5260250274</T_3></Kontrahent>",
        "<Dziennik><D_3>" + too_long + "</D_3><D_11>1</D_11></Dziennik>",
        "<Dziennik><D_3>K1</D_3><D_11>1</D_11></Dziennik>",
        "<Dziennik><D_3>Null</D_3><D_11>1</D_11></Dziennik>",
        "<Dziennik><D_3>K9</D_3><D_11>1</D_11></Dziennik>",
        "<Dziennik><D_3>K9</D_3><D_11>1</D_11></Dziennik>",
        "<Ctrl><C_1>5</C_1><C_2>5</C_2><C_3>0</C_3><C_4>0</C_4><C_5>0</C_5></Ctrl>",
    }));
    const std::string nip_tail = " nie jest poprawnym 10-cyfrowym NIP z prawidlowa suma kontrolna. | ";
    const std::string t1 = "BŁĄD | KONTRAHENT | NIEPOPRAWNE_T1 | Kod kontrahenta T_1 musi miec od 1 do 256 znakow. | ";
    const std::string unused_tail =
        " nie wystepuje w zadnym D_3 dziennika; zweryfikuj, czy identyfikator kontrahenta jest prawidlowy. | ";
    EXPECT_EQ(describe_all(result),
              (std::vector<std::string>{
                  "BŁĄD | KONTRAHENT | NIEPOPRAWNY_NIP_KONTRAHENTA | T_1='K1': T_2=PL, ale T_3='123-456-78-90'" +
                      nip_tail + "2",
                  t1 + "4",
                  t1 + "6",
                  "BŁĄD | KONTRAHENT | NIEPOPRAWNY_NIP_KONTRAHENTA | T_1='': T_2=PL, ale T_3='1234567890'" + nip_tail +
                      "6",
                  "OSTRZEŻENIE | SPÓJNOŚĆ | BRAK_KONTRAHENTA | Kod D_3='" + too_long +
                      "' nie wystepuje w polach T_1 sekcji Kontrahent. | 9",
                  "OSTRZEŻENIE | SPÓJNOŚĆ | BRAK_KONTRAHENTA | Kod D_3='K9' nie wystepuje w polach T_1 sekcji "
                  "Kontrahent. | 12",
                  "OSTRZEŻENIE | KONTRAHENT | KONTRAHENT_BEZ_POWIAZANIA | T_1='K2'" + unused_tail + "3",
                  "OSTRZEŻENIE | KONTRAHENT | KONTRAHENT_BEZ_POWIAZANIA | T_1='" + longest + "'" + unused_tail + "5",
                  "OSTRZEŻENIE | KONTRAHENT | KONTRAHENT_BEZ_POWIAZANIA | T_1=\"K3's\"" + unused_tail + "8",
              }));
    // Counts distinct valid codes: K1, K2, the 256-character one and K3's. The too long and the
    // blank one are left out.
    EXPECT_EQ(veltrona::testing::metadata_json(result)["Liczba_kontrahentow"], "4");
}

// Elements are recognised by local name, so a prefix and an unfamiliar namespace change nothing.
// The fixture triggers nine different findings at once to fix the order of the checks; DataOd
// without an end date supplies the first.
TEST(BusinessChecksOrder, PrefixedForeignNamespaceDocumentWithEveryKindOfFinding) {
    model::FileResult result = check(jpk(
        {
            "<x:Naglowek><x:KodFormularza wersjaSchemy=\"1-1\">JPK_KR_PD</x:KodFormularza>"
            "<x:DataOd>2024-01-01</x:DataOd></x:Naglowek>",
            "<x:Podmiot1><x:IdentyfikatorPodmiotu><x:NIP>5260250274</x:NIP></x:IdentyfikatorPodmiotu></x:Podmiot1>",
            "<x:Kontrahent><x:T_1>K1</x:T_1><x:T_2>PL</x:T_2><x:T_3>0</x:T_3></x:Kontrahent>",
            "<x:Kontrahent><x:T_1>K2</x:T_1></x:Kontrahent>",
            "<x:ZOiS><x:ZOiS1><x:S_1>100</x:S_1></x:ZOiS1><x:ZOiS2><x:S_1>100</x:S_1></x:ZOiS2></x:ZOiS>",
            "<x:Dziennik><x:D_3>K1</x:D_3><x:D_3>K2</x:D_3><x:D_11>1,5</x:D_11>",
            "<x:KontoZapis><x:Z_3>999</x:Z_3><x:Z_4>7</x:Z_4></x:KontoZapis></x:Dziennik>",
            "<x:Dziennik><x:D_3>K7</x:D_3><x:D_11>3</x:D_11></x:Dziennik>",
            "<x:Ctrl><x:C_1>2</x:C_1><x:C_2>4</x:C_2><x:C_3>1</x:C_3><x:C_4>7</x:C_4><x:C_5>0</x:C_5></x:Ctrl>",
        },
        "x:JPK xmlns:x=\"urn:inny-przestrzen-nazw\"", "x:JPK"));
    EXPECT_EQ(codes(result), (std::vector<std::string>{"NIEPELNY_ZAKRES_DAT", "NIEPOPRAWNY_NIP_KONTRAHENTA",
                                                       "NIEZGODNE_CTRL", "BLEDNE_LICZBY", "BRAK_KONTA_W_ZOIS",
                                                       "BRAK_KONTRAHENTA", "KONTRAHENT_BEZ_POWIAZANIA",
                                                       "POWTORZONE_KONTA", "WN_MA"}));
    // The unreadable 1,5 is left out of the D_11 sum, so just the second journal's 3 remains
    // against the declared 4.
    EXPECT_EQ(result.issues[2].message, "C_2: wykazano 4, obliczono 3.");
    EXPECT_EQ(result.issues[4].line, 8);
    // K2 is reported as unused although the first journal names it, because that is a second D_3
    // and the first one, K1, is what counts.
    EXPECT_EQ(result.issues[6].message.substr(0, 9), "T_1='K2' ");
    EXPECT_EQ(veltrona::testing::metadata_json(result).dump(),
              R"({"DataOd":"2024-01-01","NIP":"5260250274","KodFormularza":"JPK_KR_PD","wersjaSchemy":"1-1",)"
              R"("Liczba_dziennikow":"2","Liczba_zapisow_na_kontach":"1","Liczba_kont_ZOiS":"1",)"
              R"("Liczba_kontrahentow":"2"})");
}

TEST(BusinessChecksLines, LinesBeyond65535AndElementsWithoutLines) {
    // Parsed: lines past the 16-bit limit of libxml2's own node field. libxml2 keeps such a
    // line exactly only for text, so each element here starts with a text on its own line.
    model::FileResult parsed = check("<JPK>" + std::string(70000, '\n') +
                                     "<Kontrahent> <T_1/></Kontrahent>\n<Ctrl> <C_1/></Ctrl>\n</JPK>");
    // Has to be the fatal form, because the code below indexes into the findings. The empty T_1
    // gives one, and the five control fields give one each, whether empty or absent.
    ASSERT_EQ(codes(parsed), (std::vector<std::string>{"NIEPOPRAWNE_T1", "NIEPOPRAWNE_CTRL", "NIEPOPRAWNE_CTRL",
                                                       "NIEPOPRAWNE_CTRL", "NIEPOPRAWNE_CTRL", "NIEPOPRAWNE_CTRL"}));
    EXPECT_EQ(parsed.issues[0].line, 70001);
    for (std::size_t i = 1; i < parsed.issues.size(); ++i) EXPECT_EQ(parsed.issues[i].line, 70002);

    // Built in memory: no line numbers. A contractor then points at line 0, which the result
    // holds as no line, like the Ctrl's.
    platform::XmlDocument document(xmlNewDoc(BAD_CAST "1.0"));
    xmlNode* root = xmlNewNode(nullptr, BAD_CAST "JPK");
    // From here the document owns the root and frees it with the rest of the tree.
    xmlDocSetRootElement(document.get(), root);
    // xmlNewChild returns the node it adds, so the inner call makes the contractor and the outer
    // one puts T_1 inside it.
    xmlNewChild(xmlNewChild(root, nullptr, BAD_CAST "Kontrahent", nullptr), nullptr, BAD_CAST "T_1", nullptr);
    // The text "x" is no number, so C_1 gets the same code as the empty C_1 of the parsed
    // document, and the two lists of codes can be compared directly.
    xmlNewChild(xmlNewChild(root, nullptr, BAD_CAST "Ctrl", nullptr), nullptr, BAD_CAST "C_1", BAD_CAST "x");
    model::FileResult built("a.xml");
    check_business(platform::XmlTreeCopy(root).top(), built);
    ASSERT_EQ(codes(built), codes(parsed));
    EXPECT_EQ(built.issues[1].message, "C_1: brak wartości lub wartość nie jest liczbą: 'x'.");
    for (std::size_t i = 0; i < built.issues.size(); ++i) EXPECT_EQ(built.issues[i].line, std::nullopt);
}

}  // namespace
}  // namespace veltrona::core
