/*
 * Tests the checks on contractor records and on account names. Fragments are wrapped into a
 * document one per line, and the descriptions are compared as whole lists, which also proves that
 * the unlisted records stay silent. Repeated contractors are the exception: they raise no finding
 * and are visible only as a counter in the accounting figures.
 */
#include "checked_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrona::extra_checks::testing {
namespace {

// Writes the three elements even when their text is empty; cases that need an element to be absent
// spell out the record by hand.
std::string contractor(const std::string& t1, const std::string& t2, const std::string& t3) {
    return "<Kontrahent><T_1>" + t1 + "</T_1><T_2>" + t2 + "</T_2><T_3>" + t3 + "</T_3></Kontrahent>";
}

// A finding needs exactly one of the two fields to be filled. K3 has an empty T_2 and a blank T_3,
// which counts as neither, like K4 with both absent. K5 has both and passes, whatever the form of
// its number.
TEST(ExtraChecksContractors, CountryCodeAndTaxNumberExpectedTogether) {
    const model::FileResult result = check(jpk({
        contractor("K1", "PL", ""),
        contractor("K2", "", "5260250274"),
        contractor("K3", "", " "),
        "<Kontrahent><T_1>K4</T_1></Kontrahent>",
        contractor("K5", "DE", "DE123"),
        "<Kontrahent><T_1>K'6</T_1><T_2>PL</T_2></Kontrahent>",
    }));
    EXPECT_EQ(describe_all(result),
              (std::vector<std::string>{
                  "OSTRZEŻENIE | KONTRAHENT | NIEPELNE_DANE_PODATKOWE_KONTRAHENTA | Kontrahent T_1='K1': T_2='PL', "
                  "T_3=''. Kod kraju i numer podatkowy zwykle podaje sie razem; zweryfikuj, czy brak jest "
                  "uzasadniony. | 2",
                  "OSTRZEŻENIE | KONTRAHENT | NIEPELNE_DANE_PODATKOWE_KONTRAHENTA | Kontrahent T_1='K2': T_2='', "
                  "T_3='5260250274'. Kod kraju i numer podatkowy zwykle podaje sie razem; zweryfikuj, czy brak "
                  "jest uzasadniony. | 3",
                  "OSTRZEŻENIE | KONTRAHENT | NIEPELNE_DANE_PODATKOWE_KONTRAHENTA | Kontrahent T_1=\"K'6\": "
                  "T_2='PL', T_3=''. Kod kraju i numer podatkowy zwykle podaje sie razem; zweryfikuj, czy brak "
                  "jest uzasadniony. | 7",
              }));
}

TEST(ExtraChecksContractors, IdenticalRecordsAreCountedNotReported) {
    const model::FileResult result = check(jpk({
        contractor("K1", "PL", "5260250274"),
        contractor("K1", "PL", "5260250274"),
        contractor(" K1 ", "PL", "5260250274"),  // the same once trimmed
        contractor("K1", "PL", "5260250275"),
        contractor("K1", "DE", "5260250274"),
        contractor("AB", "C", "X"),
        contractor("A", "BC", "X"),              // the same characters, split differently
        "<Kontrahent/>",
        "<Kontrahent><T_1></T_1></Kontrahent>",  // empty fields equal absent ones
    }));
    EXPECT_EQ(describe_all(result), std::vector<std::string>{});
    // Each record after the first of its kind counts: two repeats of K1 with PL and 5260250274,
    // plus one for the two empty contractors, make 3. AB with C and A with BC must differ, so a
    // comparison key has to keep the borders between fields.
    EXPECT_EQ(result.accounting_json()["kontrole_dodatkowe"]["identyczne_rekordy_kontrahentow"], 3);
}

std::string account(const std::string& tag, const std::string& fields) {
    return "<" + tag + ">" + fields + "</" + tag + ">";
}

TEST(ExtraChecksAccountNames, EmptyNameAndControlCharacters) {
    const model::FileResult result = check(jpk({
        "<ZOiS>",
        account("ZOiS1", "<S_1>100</S_1><S_2>\u00A0\u00A0</S_2>"),            // no-break spaces only
        account("ZOiS2", "<S_1>200</S_1>"),                                   // no S_2
        account("ZOiS3", "<S_1>300</S_1><S_2>Kasa&#9;główna&#10;zł</S_2>"),        // tab and line feed allowed
        account("ZOiS4", "<S_1>400</S_1><S_2>Bank&#x7F;PKO</S_2>"),           // DELETE
        account("ZOiS5", "<S_1>500</S_1><S_2>Bank&#x85;PKO</S_2>"),           // NEXT LINE, a C1 control
        account("ZOiS6", "<S_1>600</S_1><S_2>Bank PKO&#x85;</S_2>"),          // trimmed away at the end
        account("ZOiS8", "<S_1>800</S_1><S_2>Środki\u00A0trwałe</S_2>"),
        account("ZOiS8", "<S_1>800</S_1><S_2> </S_2>"),                       // a repeated code is checked too
        account("ZOiS9", "<S_1>900</S_1><S_2></S_2>"),                        // not an account element
        "</ZOiS>",
    }));
    const std::string empty_name = ": pole S_2 (nazwa konta) jest puste lub zawiera tylko biale znaki.";
    const std::string control = ": S_2 zawiera znak sterujacy. Sprawdz nazwe konta.";
    // Findings of both kinds come in document order. Only the empty-name finding carries a field
    // path.
    EXPECT_EQ(describe_all(result),
              (std::vector<std::string>{
                  "OSTRZEŻENIE | PLAN KONT | PUSTA_NAZWA_KONTA | Konto S_1='100'" + empty_name +
                      " | 3 | konto=100 | pole=ZOiS → S_2",
                  "OSTRZEŻENIE | PLAN KONT | PUSTA_NAZWA_KONTA | Konto S_1='200'" + empty_name +
                      " | 4 | konto=200 | pole=ZOiS → S_2",
                  "OSTRZEŻENIE | PLAN KONT | NIETYPOWY_ZNAK_W_NAZWIE_KONTA | Konto S_1='400'" + control +
                      " | 6 | konto=400",
                  "OSTRZEŻENIE | PLAN KONT | NIETYPOWY_ZNAK_W_NAZWIE_KONTA | Konto S_1='500'" + control +
                      " | 7 | konto=500",
                  "OSTRZEŻENIE | PLAN KONT | PUSTA_NAZWA_KONTA | Konto S_1='800'" + empty_name +
                      " | 10 | konto=800 | pole=ZOiS → S_2",
              }));
}

}  // namespace
}  // namespace veltrona::extra_checks::testing
