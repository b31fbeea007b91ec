/*
 * Tests the checks on KSeF invoice numbers at two levels. The first test calls the splitter, the
 * checksum rule and the bare CRC on single strings. The others assemble a small JPK document from
 * fragments, run it through check and compare codes or full descriptions. The fragments depend on
 * each other: an entry's D_3 picks a contractor by T_1, and the header date and taxpayer NIP
 * decide which numbers are plausible.
 */
#include "checked_document.h"
#include "extra_checks/ksef_number.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace veltrona::extra_checks::testing {
namespace {

// Checksums below were worked out apart from this code (CRC-8, polynomial 0x07, in Python).
TEST(KsefNumber, TheDocumentationsExampleHoldsAndOneChangedCharacterBreaksIt) {
    struct Case {
        std::string number;
        std::string expected;  // the checksum the number should carry; empty: not a number's shape
    };
    // The second and third numbers have a wrong checksum but a good shape, so they must still
    // split. The expected value is computed from the number, not read from its end: swapping AF
    // for FA still gives AF. The fourth case also gives AF, so the middle dash takes no part in
    // the sum.
    const std::vector<Case> cases = {
        {"5265877635-20250826-0100001AF629-AF", "AF"},
        {"5265877635-20250826-0100001AF628-AF", "A8"},    // one digit of the middle part
        {"5265877635-20250826-0100001AF629-FA", "AF"},    // the checksum itself
        {"5265877635-20250826-010000-1AF629-AF", "AF"},   // the middle dash the schema allows
        {"6772314807-20240305-0A1B2C3D4E5F-93", "93"},
        {"5265877635-20250826-0100001af629-AF", ""},      // lower-case hexadecimal digits
        {"5265877635-20250826-0100001AF629AF", ""},
        {"5265877635 20250826-0100001AF629-AF", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const auto number = split_ksef_number(c.number);
        // Only the shape decides whether a value comes back; a mismatch ends the test before the
        // remaining cases run.
        ASSERT_EQ(number.has_value(), !c.expected.empty());
        if (number) {
            EXPECT_EQ(expected_ksef_checksum(*number), c.expected);
        }
    }
    // No input leaves zero, so the start value and any final xor must cancel out.
    EXPECT_EQ(crc8(""), 0);
    EXPECT_EQ(crc8("123456789"), 0xF4);  // the published check value of this CRC-8
}

// The creation date is fixed at 2025-03-14; entry 7 below relies on it, with 2025-04-01 in its
// number.
std::string subject(const std::string& nip) {
    return "<Naglowek><DataWytworzeniaJPK>2025-03-14T09:30:00Z</DataWytworzeniaJPK></Naglowek>"
           "<Podmiot1><IdentyfikatorPodmiotu><NIP>" + nip + "</NIP></IdentyfikatorPodmiotu></Podmiot1>";
}

std::string contractor(const std::string& code, const std::string& country, const std::string& nip) {
    return "<Kontrahent><T_1>" + code + "</T_1><T_2>" + country + "</T_2><T_3>" + nip + "</T_3></Kontrahent>";
}

// An empty contractor code drops D_3 altogether. The posting keeps the entry from being reported
// as empty, and consecutive numbers in the constant journal A avoid a numbering gap.
std::string entry(const std::string& number, const std::string& contractor_code, const std::string& ksef) {
    return "<Dziennik><D_1>" + number + "</D_1><D_2>A</D_2>" +
           (contractor_code.empty() ? "" : "<D_3>" + contractor_code + "</D_3>") + "<D_12>" + ksef +
           "</D_12><KontoZapis><Z_1>1</Z_1><Z_3>100</Z_3><Z_4>10.00</Z_4></KontoZapis></Dziennik>";
}

TEST(KsefNumberChecks, WhoseNipIsNotJudgedWithoutAValidTaxpayerNip) {
    // One NIP is a digit short, the other empty. The entry's number does not start with K1's NIP,
    // a mismatch that is reported once the taxpayer's NIP is valid, as for entry 8 in the next
    // test.
    for (const std::string& nip : {std::string("123456789"), std::string()}) {
        const model::FileResult result = check(jpk({
            subject(nip),
            contractor("K1", "PL", "9512047831"),
            entry("1", "K1", "6772314807-20240305-0A1B2C3D4E5F-93"),
        }));
        const std::vector<std::string> found = codes(result);
        EXPECT_EQ(std::count(found.begin(), found.end(), "KSEF_NIP_INNEGO_PODMIOTU"), 0) << nip;
    }
}

TEST(KsefNumberChecks, EachWarningOnceWithTheEntryTheFieldAndWhatIsWrong) {
    // Entries 1, 2, 9 and 10 must stay silent. K1's NIP carries a prefix, a space and dashes, yet
    // entry 2 matches it, so it is reduced to its digits first. In entry 4 the weighted sum of
    // 1234567890 is 230, which leaves 10 modulo 11, and no digit can equal that.
    const model::FileResult result = check(jpk({
        subject("6772314807"),
        contractor("K1", "PL", "PL 951-204-78-31"),
        contractor("K2", "DE", "7341025660"),
        entry("1", "K1", "6772314807-20240305-0A1B2C3D4E5F-93"),  // the taxpayer's own sale
        entry("2", "K1", "9512047831-20240305-0A1B2C3D4E5F-58"),  // bought from K1
        entry("3", "", "6772314807-20240305-0A1B2C3D4E5F-7A"),
        entry("4", "", "1234567890-20240305-0A1B2C3D4E5F-E1"),
        entry("5", "", "6772314807-20240231-0A1B2C3D4E5F-D4"),
        entry("6", "", "6772314807-20211231-0A1B2C3D4E5F-58"),
        entry("7", "", "6772314807-20250401-0A1B2C3D4E5F-2A"),
        entry("8", "K1", "7341025660-20240305-0A1B2C3D4E5F-0B"),
        entry("9", "K2", "7341025660-20240305-0A1B2C3D4E5F-0B"),  // a contractor without a Polish NIP
        entry("10", "K9", "7341025660-20240305-0A1B2C3D4E5F-0B"), // an unknown contractor
    }));
    const std::string tail = " | pole=Dziennik → D_12 | wartosc=";
    EXPECT_EQ(describe_all(result),
              (std::vector<std::string>{
                  "OSTRZEŻENIE | NUMER KSEF | KSEF_SUMA_KONTROLNA | Dziennik D_1='3': numer KSeF "
                  "D_12='6772314807-20240305-0A1B2C3D4E5F-7A' ma sumę kontrolną 7A, a powinna ona wynosić 93 "
                  "(CRC-8 pierwszych 32 znaków); numer jest przepisany z błędem. | 7" + tail +
                      "6772314807-20240305-0A1B2C3D4E5F-7A",
                  "OSTRZEŻENIE | NUMER KSEF | KSEF_NIEPOPRAWNY_NIP | Dziennik D_1='4': numer KSeF "
                  "D_12='1234567890-20240305-0A1B2C3D4E5F-E1' zaczyna się od NIP 1234567890 z błędną cyfrą "
                  "kontrolną; KSeF nie mógł nadać takiego numeru. | 8" + tail + "1234567890-20240305-0A1B2C3D4E5F-E1",
                  "OSTRZEŻENIE | NUMER KSEF | KSEF_NIEPOPRAWNA_DATA | Dziennik D_1='5': numer KSeF "
                  "D_12='6772314807-20240231-0A1B2C3D4E5F-D4' zawiera datę 2024-02-31, której nie ma w kalendarzu. | 9" +
                      tail + "6772314807-20240231-0A1B2C3D4E5F-D4",
                  "OSTRZEŻENIE | NUMER KSEF | KSEF_NIEPOPRAWNA_DATA | Dziennik D_1='6': numer KSeF "
                  "D_12='6772314807-20211231-0A1B2C3D4E5F-58' zawiera datę 2021-12-31 sprzed uruchomienia KSeF "
                  "(2022-01-01). | 10" + tail + "6772314807-20211231-0A1B2C3D4E5F-58",
                  "OSTRZEŻENIE | NUMER KSEF | KSEF_NIEPOPRAWNA_DATA | Dziennik D_1='7': numer KSeF "
                  "D_12='6772314807-20250401-0A1B2C3D4E5F-2A' zawiera datę 2025-04-01 późniejszą niż "
                  "DataWytworzeniaJPK (2025-03-14). | 11" + tail + "6772314807-20250401-0A1B2C3D4E5F-2A",
                  "OSTRZEŻENIE | NUMER KSEF | KSEF_NIP_INNEGO_PODMIOTU | Informacyjnie: Dziennik D_1='8': numer KSeF "
                  "D_12='7341025660-20240305-0A1B2C3D4E5F-0B' zaczyna się od NIP 7341025660, który nie jest NIP-em "
                  "podatnika (6772314807) ani kontrahenta D_3='K1' (9512047831). Faktura sprzedaży nosi NIP "
                  "podatnika, faktura zakupu NIP sprzedawcy; sprawdź, czy numer dotyczy tego zapisu. | 12" +
                      tail + "7341025660-20240305-0A1B2C3D4E5F-0B",
              }));
}

}  // namespace
}  // namespace veltrona::extra_checks::testing
