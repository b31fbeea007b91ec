#include "checked_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrona::extra_checks::testing {
namespace {

// Has a Z_1 and just one of the two amounts, Z_4, so neither the identifier check nor the amount
// checks report it. Changing it affects the expected findings of most tests here.
const std::string POSTING = "<KontoZapis><Z_1>1</Z_1><Z_3>100</Z_3><Z_4>10.00</Z_4></KontoZapis>";

// One entry on one line, with a posting that draws no finding.
std::string entry(const std::string& journal, const std::string& number, const std::string& more = "") {
    // An empty number or journal still writes its element, as in <D_1></D_1>. A test that needs
    // the element to be absent has to spell the entry out.
    return "<Dziennik><D_1>" + number + "</D_1><D_2>" + journal + "</D_2>" + more + POSTING + "</Dziennik>";
}

// Number and journal are fixed, so expected messages all name D_1='7'. Several such entries in one
// document draw no repeated-number finding because they share journal A. An empty date leaves an
// empty element, which is not reported as a malformed date.
std::string dated_entry(const std::string& d6, const std::string& d7, const std::string& d8) {
    return entry("A", "7", "<D_6>" + d6 + "</D_6><D_7>" + d7 + "</D_7><D_8>" + d8 + "</D_8>");
}

std::string header(const std::string& creation) {
    return "<Naglowek><DataWytworzeniaJPK>" + creation + "</DataWytworzeniaJPK></Naglowek>";
}

TEST(ExtraChecksEntryNumbers, MissingNumberNamesTheEntryByItsRunningCount) {
    const model::FileResult result = check(jpk({
        entry("A", "1"),
        entry("A", ""),
        "<Dziennik><D_2>A</D_2>" + POSTING + "</Dziennik>",
    }));
    EXPECT_EQ(describe_all(result),
              (std::vector<std::string>{
                  "BŁĄD | DZIENNIK | BRAK_D1 | Dziennik nr 2: brak numeru zapisu D_1. | 3",
                  "BŁĄD | DZIENNIK | BRAK_D1 | Dziennik nr 3: brak numeru zapisu D_1. | 4",
              }));
}

TEST(ExtraChecksEntryNumbers, NumberSharedByJournalsAlwaysNamesTheFirstEntry) {
    const model::FileResult result = check(jpk({
        entry("A", "15"),
        entry("B", "15"),
        entry("A", "15"),  // the same journal as the first: judged elsewhere
        entry("C", "15"),
        entry("B", "016"),
        entry("C", "16"),  // a different text from 016
        entry("", "16"),
    }));
    const std::string advice = ". Sprawdz zasady numeracji dziennikow czastkowych.";
    EXPECT_EQ(describe_all(result),
              (std::vector<std::string>{
                  "OSTRZEŻENIE | DZIENNIK | POWTORZONY_D1_MIEDZY_DZIENNIKAMI | D_1='15' wystepuje w D_2='A' i "
                  "D_2='B'. Wczesniejszy zapis w wierszu 2" + advice + " | 3",
                  "OSTRZEŻENIE | DZIENNIK | POWTORZONY_D1_MIEDZY_DZIENNIKAMI | D_1='15' wystepuje w D_2='A' i "
                  "D_2='C'. Wczesniejszy zapis w wierszu 2" + advice + " | 5",
                  "OSTRZEŻENIE | DZIENNIK | POWTORZONY_D1_MIEDZY_DZIENNIKAMI | D_1='16' wystepuje w D_2='C' i "
                  "D_2=''. Wczesniejszy zapis w wierszu 7" + advice + " | 8",
              }));
}

TEST(ExtraChecksJournalDates, DatesThatAreNotStrictDatesAreErrors) {
    const model::FileResult result = check(jpk({
        header("2030-01-01"),
        dated_entry("2024-02-30", "", "20240115"),
        dated_entry(" 2024-02-01 ", "2024-1-5", "2024-02-29"),
    }));
    const std::string tail = " nie jest poprawna data RRRR-MM-DD.";
    EXPECT_EQ(describe_all(result),
              (std::vector<std::string>{
                  "BŁĄD | DZIENNIK | NIEPOPRAWNA_DATA_DZIENNIKA | Dziennik D_1='7': D_6='2024-02-30'" + tail +
                      " | 3 | pole=Dziennik → D_6 | wartosc=2024-02-30",
                  "BŁĄD | DZIENNIK | NIEPOPRAWNA_DATA_DZIENNIKA | Dziennik D_1='7': D_8='20240115'" + tail +
                      " | 3 | pole=Dziennik → D_8 | wartosc=20240115",
                  "BŁĄD | DZIENNIK | NIEPOPRAWNA_DATA_DZIENNIKA | Dziennik D_1='7': D_7='2024-1-5'" + tail +
                      " | 4 | pole=Dziennik → D_7 | wartosc=2024-1-5",
              }));
}

TEST(ExtraChecksJournalDates, DatesLaterThanTheBookingDate) {
    const std::string advice = ". Moze to wynikac ze sposobu dokumentowania operacji; wymaga wyjasnienia.";
    const model::FileResult result = check(jpk({
        dated_entry("2024-03-05", "2024-03-04", "2024-03-04"),
        dated_entry("2024-03-01", "2024-12-31", "2024-03-04"),
        dated_entry("2025-01-01", "2025-01-01", "2024-02-30"),  // no booking date: no comparison
        dated_entry("2025-01-01", "", ""),
    }));
    EXPECT_EQ(describe_all(result),
              (std::vector<std::string>{
                  "OSTRZEŻENIE | DZIENNIK | NIETYPOWA_KOLEJNOSC_DAT | Dziennik D_1='7': D_6=2024-03-05 jest "
                  "pozniejsza niz D_8=2024-03-04" + advice + " | 2",
                  "OSTRZEŻENIE | DZIENNIK | NIETYPOWA_KOLEJNOSC_DAT | Dziennik D_1='7': D_7=2024-12-31 jest "
                  "pozniejsza niz D_8=2024-03-04" + advice + " | 3",
                  "BŁĄD | DZIENNIK | NIEPOPRAWNA_DATA_DZIENNIKA | Dziennik D_1='7': D_8='2024-02-30' nie jest "
                  "poprawna data RRRR-MM-DD. | 4 | pole=Dziennik → D_8 | wartosc=2024-02-30",
              }));
}

TEST(ExtraChecksJournalDates, BookingAfterTheFileWasProduced) {
    struct Case {
        const char* creation;
        std::vector<std::string> expected;
    };
    // Ends at the open bracket; a case appends the creation day as the message should show it,
    // without the time.
    const std::string late = "OSTRZEŻENIE | DZIENNIK | ZAPIS_PO_WYTWORZENIU_JPK | Dziennik D_1='7': D_8=2024-12-31 "
                             "jest pozniejsza niz DataWytworzeniaJPK (";
    for (const Case& c : {
             // The two cases with offsets would swap results if converted to UTC: 23:30-05:00 on
             // the 30th becomes 04:30 on the 31st, and 00:10+02:00 on the 31st becomes 22:10 on
             // the 30th.
             Case{"2024-12-30T10:00:00Z", {late + "2024-12-30). | 3"}},
             Case{"2024-12-30T23:30:00-05:00", {late + "2024-12-30). | 3"}},  // no time-zone conversion
             Case{"2024-12-31T00:10:00+02:00", {}},
             Case{"2024-12-31", {}},
             Case{"2025-01-15", {}},
             Case{"30.12.2024", {}},   // unreadable: the test is skipped
             Case{"", {}},
         }) {
        // D_6 and D_7 are left empty so that the date-order check cannot add findings.
        const model::FileResult result = check(jpk({header(c.creation), dated_entry("", "", "2024-12-31")}));
        EXPECT_EQ(describe_all(result), c.expected) << c.creation;
    }
}

TEST(ExtraChecksPostings, IdentifiersAndAmountsOfEachPosting) {
    const model::FileResult result = check(jpk({
        "<Dziennik><D_1>FV/1</D_1><D_2>A</D_2>",
        "<KontoZapis><Z_1>1</Z_1><Z_3>100</Z_3><Z_4>0.00</Z_4><Z_7>100.00</Z_7></KontoZapis>",
        "<KontoZapis><Z_1>2</Z_1><Z_3>200</Z_3></KontoZapis>",
        "<KontoZapis><Z_1>1</Z_1><Z_3>300</Z_3><Z_4/><Z_7> </Z_7></KontoZapis>",
        "<KontoZapis><Z_3>400</Z_3><Z_7>5</Z_7></KontoZapis>",
        "<KontoZapis><Z_1>1</Z_1><Z_3>500</Z_3><Z_4>5</Z_4></KontoZapis>",
        "</Dziennik>",
        "<Dziennik><D_1>FV/2</D_1><D_2>A</D_2>",
        "<KontoZapis><Z_1>1</Z_1><Z_3>100</Z_3><Z_4>1</Z_4></KontoZapis>",  // Z_1 of another entry
        "</Dziennik>",
    }));
    EXPECT_EQ(describe_all(result),
              (std::vector<std::string>{
                  "OSTRZEŻENIE | ZAPISY | OBA_POLA_WN_MA | Zapis Z_1='1' (konto Z_3='100') zawiera jednoczesnie "
                  "Z_4 (Wn) i Z_7 (Ma). Sprawdz dopuszczalnosc. | 3",
                  "OSTRZEŻENIE | ZAPISY | BRAK_KWOTY_ZAPISU | Zapis Z_1='2': brak kwoty Wn (Z_4) i Ma (Z_7). | 4",
                  "BŁĄD | ZAPISY | POWTORZONY_Z1_W_DZIENNIKU | Dziennik D_1='FV/1': powtorzony Z_1='1' w tym samym "
                  "dzienniku. Poprzednio w wierszu 3. | 5",
                  "OSTRZEŻENIE | ZAPISY | OBA_POLA_WN_MA | Zapis Z_1='1' (konto Z_3='300') zawiera jednoczesnie "
                  "Z_4 (Wn) i Z_7 (Ma). Sprawdz dopuszczalnosc. | 5",
                  "OSTRZEŻENIE | ZAPISY | BRAK_KWOTY_ZAPISU | Zapis Z_1='1': brak kwoty Wn (Z_4) i Ma (Z_7). | 5",
                  "BŁĄD | ZAPISY | BRAK_Z1 | Dziennik D_1='FV/1': KontoZapis nie ma identyfikatora Z_1. | 6",
                  "BŁĄD | ZAPISY | POWTORZONY_Z1_W_DZIENNIKU | Dziennik D_1='FV/1': powtorzony Z_1='1' w tym samym "
                  "dzienniku. Poprzednio w wierszu 3. | 7",
              }));
    // Five postings in FV/1 and one in FV/2; the posting without a Z_1 is counted too.
    EXPECT_EQ(result.accounting_json()["kontrole_dodatkowe"]["sprawdzone_zapisy_Z1"], 6);
}

TEST(ExtraChecksPostings, RepeatedIdentifiersAmongManyPostingsNameTheFirstLine) {
    // Past 16 postings the identifiers seen are looked up in a table: repeats on both sides of that.
    std::string lines = "<Dziennik><D_1>M</D_1><D_2>A</D_2>\n";  // postings on lines 3 to 22
    const std::vector<std::string> ids = {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
                                          "11", "12", "13", "14", "15", "16", "3",  "18", "18", " 1 "};
    for (const std::string& id : ids) {
        lines += "<KontoZapis><Z_1>" + id + "</Z_1><Z_3>100</Z_3><Z_4>1.00</Z_4></KontoZapis>\n";
    }
    // The whole entry is passed as one body item that carries its own line breaks, so the postings
    // keep separate line numbers.
    const model::FileResult result = check(jpk({lines + "</Dziennik>"}));
    const std::string repeated = "BŁĄD | ZAPISY | POWTORZONY_Z1_W_DZIENNIKU | Dziennik D_1='M': powtorzony Z_1=";
    EXPECT_EQ(describe_all(result),
              (std::vector<std::string>{
                  repeated + "'3' w tym samym dzienniku. Poprzednio w wierszu 5. | 19",
                  repeated + "'18' w tym samym dzienniku. Poprzednio w wierszu 20. | 21",
                  repeated + "'1' w tym samym dzienniku. Poprzednio w wierszu 3. | 22",
              }));
}

// The posting inside Zapisy does not save its entry from being reported as empty, since only
// direct children count.
TEST(ExtraChecksPostings, EntryWithoutDirectPostingsIsEmpty) {
    const model::FileResult result = check(jpk({
        "<Dziennik><D_1>1</D_1><D_2>A</D_2></Dziennik>",
        "<Dziennik><D_1>2</D_1><D_2>A</D_2><Zapisy>" + POSTING + "</Zapisy></Dziennik>",  // not a direct child
        "<Dziennik><D_1>3</D_1><D_2>A</D_2>" + POSTING + "</Dziennik>",
    }));
    EXPECT_EQ(describe_all(result),
              (std::vector<std::string>{
                  "BŁĄD | DZIENNIK | PUSTY_DZIENNIK | Dziennik D_1='1' nie zawiera ani jednego KontoZapis. | 2",
                  "BŁĄD | DZIENNIK | PUSTY_DZIENNIK | Dziennik D_1='2' nie zawiera ani jednego KontoZapis. | 3",
              }));
    // Entries reported as empty are still counted as checked.
    EXPECT_EQ(result.accounting_json()["kontrole_dodatkowe"]["sprawdzone_dzienniki"], 3);
    // Only the direct posting of the third entry counts; the nested one is left out here as well.
    EXPECT_EQ(result.accounting_json()["kontrole_dodatkowe"]["sprawdzone_zapisy_Z1"], 1);
}

}  // namespace
}  // namespace veltrona::extra_checks::testing
