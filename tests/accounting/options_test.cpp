/*
 * Checks how accounting options are loaded: plain decimals, the tolerance, the PD map CSV and the
 * expected RPD CSV. The cases write a temporary CSV, pass its path to load_options as map, RPD
 * file and tolerance text, and compare the resulting options or the exact text of the
 * OptionsError. The expected messages also fix the order of checks: the tolerance before any file,
 * the map completely before the RPD file, and the column counts of the whole map before the
 * content of its rows.
 */
#include "accounting/options.h"

#include "platform/text.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace veltrona::accounting {
namespace {

using testing::TempFolder;
using PdEntries = std::vector<std::pair<std::string, std::string>>;

// The message of the OptionsError that the call raises, or "<loaded>" when it succeeds.
template <typename Call>
std::string options_failure(Call&& call) {
    try {
        // Only OptionsError is turned into text. A std::system_error, as raised for a missing
        // file, passes through and fails the test, so that case needs a try block of its own.
        call();
    } catch (const OptionsError& error) {
        return error.what();
    }
    return "<loaded>";
}

// Amounts are compared as text because the scale matters here: 1234.50 and 1234.5 are equal as
// numbers but differ as strings. The pairs keep the order in which expected_rpd is iterated.
std::vector<std::pair<std::string, std::string>> rpd_texts(const AccountingOptions& options) {
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& [field, amount] : options.expected_rpd) texts.emplace_back(field, amount.to_string());
    return texts;
}

struct NumberCase {
    std::string raw;
    std::string expected;
};

TEST(AccountingOptionsNumber, ReadsPlainDecimalsKeepingTheirScale) {
    // Surrounding blanks are trimmed, the non-breaking space included, while trailing zeros, the
    // sign of zero and a positive exponent survive: "1e2" stays 1E+2 instead of becoming 100, and
    // "-2.5E-3" is written out as -0.0025.
    const NumberCase cases[] = {
        {"12.30", "12.30"}, {" 12.30\u00a0", "12.30"}, {"\t-7\n", "-7"}, {"+3", "3"},     {".5", "0.5"},
        {"5.", "5"},        {"1e2", "1E+2"},           {"-2.5E-3", "-0.0025"}, {"0.000", "0.000"}, {"-0", "-0"},
    };
    for (const auto& c : cases) {
        auto value = number(c.raw);
        // A fatal assertion, since the next line dereferences the optional.
        ASSERT_TRUE(value.has_value()) << platform::quoted(c.raw);
        EXPECT_EQ(value->to_string(), c.expected) << platform::quoted(c.raw);
    }
}

TEST(AccountingOptionsNumber, AnythingElseGivesNoValue) {
    // Blanks inside the number, a decimal comma, underscores, digits outside ASCII and the special
    // values NaN and Infinity are all refused. This is stricter than the amounts of the RPD file,
    // where "1 234,50" is a valid way to write 1234.50.
    const std::string refused[] = {
        "",   " ",   "1,5",  "1 000", "1\u00a0000", "1.000.000", "abc",  "12zl", "NaN",  "nan", "sNaN",
        "Infinity", "-inf", "INF", "1_000", "e5",      ".",         "1e",   "--1",  "0x10", "١٢",
    };
    for (const auto& raw : refused) EXPECT_FALSE(number(raw).has_value()) << platform::quoted(raw);
}

TEST(AccountingOptionsTolerance, ZeroToHundredIsAccepted) {
    // Both ends of the range belong to it, and the exponent form counts by its value: "1e1" is 10.
    const NumberCase cases[] = {{"0", "0"}, {"100", "100"}, {"0.005", "0.005"}, {"1e1", "1E+1"}, {" 2 ", "2"}};
    for (const auto& c : cases) {
        auto options = load_options(std::nullopt, std::nullopt, c.raw);
        EXPECT_EQ(options.tolerance.to_string(), c.expected) << platform::quoted(c.raw);
    }
    auto defaults = load_options();
    EXPECT_EQ(defaults.tolerance.to_string(), "0");
    EXPECT_TRUE(defaults.expected_pd.empty());
    EXPECT_TRUE(defaults.expected_rpd.empty());
    EXPECT_EQ(defaults.pd_map_source, "");
    EXPECT_EQ(defaults.rpd_expected_source, "");
}

TEST(AccountingOptionsTolerance, OtherValuesFailBeforeAnyFileIsOpened) {
    TempFolder folder;
    // This file is never created. If either path were opened before the tolerance is checked, the
    // failure would be about the file and not the message expected below.
    const auto missing = folder.path() / "brak.csv";
    // The empty text is refused as well: a tolerance that is given but blank is not the same as
    // one left out, which means 0. "1e3" parses as a number, but its value 1000 is above the
    // limit.
    const std::string refused[] = {"-0.01", "100.01", "0,5", "", "abc", "NaN", "1e3", "-Infinity"};
    for (const auto& raw : refused) {
        EXPECT_EQ(options_failure([&] { load_options(missing, missing, raw); }),
                  "Tolerancja musi byc liczba od 0 do 100 PLN.")
            << platform::quoted(raw);
    }
}

TEST(AccountingOptionsPdMap, MarksAreReadInFileOrderWithNoMarkWordsEmptied) {
    TempFolder folder;
    // Header names match after trimming and regardless of case. Marks are trimmed and upper-cased,
    // and "brak", "-", "Puste" or nothing become an empty mark; "BRAK?" is not exactly such a word
    // and stays. The account code keeps its case, as 401a shows, and the last row, with both cells
    // empty, is skipped.
    const auto real = folder.write("dane/mapa.csv",
                                   "Konto ; ZNACZNIK_PD\n"
                                   "401;brak\n402;-\n403;\n404;pd1\n405;Puste\n"
                                   " 201-1 ;\u00a0pd2\u00a0\n401a;BRAK?\n;\n");
    // Loading through a link shows that the recorded source is the resolved path of the real file,
    // not the path that was passed in.
    const auto link = folder.path() / "link.csv";
    std::filesystem::create_symlink(real, link);

    auto options = load_options(link);
    // 201-1 stays after 405, so a container sorted by account would fail here.
    EXPECT_EQ(options.expected_pd, (PdEntries{{"401", ""},
                                              {"402", ""},
                                              {"403", ""},
                                              {"404", "PD1"},
                                              {"405", ""},
                                              {"201-1", "PD2"},
                                              {"401a", "BRAK?"}}));
    EXPECT_EQ(options.pd_map_source, std::filesystem::canonical(real).string());
    EXPECT_EQ(options.rpd_expected_source, "");
    EXPECT_TRUE(options.expected_rpd.empty());
}

struct FailureCase {
    std::string content;
    std::string message;
};

TEST(AccountingOptionsPdMap, BadMapsFailWithTheirMessages) {
    TempFolder folder;
    // Row numbers count the header as 1 and leave out blank lines, but a row of empty cells
    // counts: in the seventh case the faulty row is the fifth line of the text and is reported as
    // 4. Codes are compared after trimming and unquoting, so " 401 " repeats 401. A code with an
    // apostrophe is shown in double quotes.
    const FailureCase cases[] = {
        {"konto;konto;znacznik_pd\n401;PD1\n", "Nieprawidlowe naglowki CSV: mapa.csv; wymagane: konto, znacznik_pd"},
        {"konto,znacznik_pd;x\n401,PD1;y\n", "Nieprawidlowe naglowki CSV: mapa.csv; wymagane: konto, znacznik_pd"},
        {"konto;znak\n401;PD1\n", "Nieprawidlowe naglowki CSV: mapa.csv; wymagane: konto, znacznik_pd"},
        {"konto;znacznik_pd\n401;PD1\n 401 ;PD2\n", "Powtorzone konto '401' w mapie PD."},
        {"konto;znacznik_pd\n\"it's\";A\nit's;B\n", "Powtorzone konto \"it's\" w mapie PD."},
        {"konto;znacznik_pd\n;PD1\n", "Pusty kod konta w mapie PD, wiersz 2."},
        {"konto;znacznik_pd\n\n401;PD1\n;\n\u00a0;x\n", "Pusty kod konta w mapie PD, wiersz 4."},
        {"konto;znacznik_pd\n;;\n", "Za duzo kolumn w mapa.csv, wiersz 2."},
        {"konto;znacznik_pd\n;PD1\n401;PD1;x\n", "Za duzo kolumn w mapa.csv, wiersz 3."},  // the whole file first
    };
    for (const auto& c : cases) {
        // The name stays the same for each case because the messages quote it.
        auto path = folder.write("mapa.csv", c.content);
        EXPECT_EQ(options_failure([&] { load_options(path); }), c.message) << platform::quoted(c.content);
    }
    // A blank first line makes the file count as empty even though a header and a row follow. This
    // message gives the full path, while the header messages give only the file name.
    auto blank_first = folder.write("pusta.csv", "\nkonto;znacznik_pd\n401;PD1\n");
    EXPECT_EQ(options_failure([&] { load_options(blank_first); }), "Plik CSV jest pusty: " + blank_first.string());
}

TEST(AccountingOptionsRpd, FieldsAreUpperCasedAndAmountsReadThePolishWay) {
    TempFolder folder;
    // One file covers several allowances: a byte order mark before the header, commas as
    // separators with the amounts quoted, an extra column that is ignored, and a last row without
    // that column.
    auto path = folder.write("rpd.csv", "\xEF\xBB\xBFPole,Kwota,uwagi\nk_1,\"1 234,50\",x\nK_2,-300\n k_8 ,\"0,00\"\n");
    auto options = load_options(std::nullopt, path, "0.01");
    EXPECT_EQ(rpd_texts(options),
              (std::vector<std::pair<std::string, std::string>>{{"K_1", "1234.50"}, {"K_2", "-300"}, {"K_8", "0.00"}}));
    EXPECT_EQ(options.rpd_expected_source, std::filesystem::canonical(path).string());
    EXPECT_EQ(options.pd_map_source, "");
    EXPECT_EQ(options.tolerance.to_string(), "0.01");
}

TEST(AccountingOptionsRpd, BadRpdFilesFailWithTheirMessages) {
    TempFolder folder;
    // Field names are upper-cased before they are checked, so the message shows 'RPD K_1' for "rpd
    // k_1", and k_1 repeats K_1. Blank lines are again left out of the row number. A dot as
    // thousands separator is refused, and so is an empty amount.
    const FailureCase cases[] = {
        {"pole;kwota\nK_9;1\n", "Nieobslugiwane pole RPD 'K_9' w wierszu 2."},
        {"pole;kwota\n\nK_1;1\nrpd k_1;1\n", "Nieobslugiwane pole RPD 'RPD K_1' w wierszu 3."},
        {"pole;kwota\n;5\n", "Nieobslugiwane pole RPD '' w wierszu 2."},
        {"pole;kwota\nK_3;1.234,50\n", "Nieprawidlowa kwota w pliku kontrolnym: '1.234,50'"},
        {"pole;kwota\nK_3;\n", "Nieprawidlowa kwota w pliku kontrolnym: ''"},
        {"pole;kwota\nK_1;1\nk_1;2\n", "Powtorzone pole K_1 w zestawieniu RPD."},
        {"pole;wartosc\nK_1;1\n", "Nieprawidlowe naglowki CSV: rpd.csv; wymagane: pole, kwota"},
    };
    for (const auto& c : cases) {
        auto path = folder.write("rpd.csv", c.content);
        EXPECT_EQ(options_failure([&] { load_options(std::nullopt, path); }), c.message)
            << platform::quoted(c.content);
    }
}

TEST(AccountingOptionsLoad, MapIsReadCompletelyBeforeTheRpdFileIsOpened) {
    TempFolder folder;
    const auto missing = folder.path() / "brak-rpd.csv";
    // Both inputs are faulty here, and the map's error has to be the one reported.
    const auto bad_map = folder.write("zla-mapa.csv", "konto;znacznik_pd\n401;A\n401;B\n");
    EXPECT_EQ(options_failure([&] { load_options(bad_map, missing); }), "Powtorzone konto '401' w mapie PD.");

    const auto good_map = folder.write("mapa.csv", "konto;znacznik_pd\n401;A\n");
    try {
        load_options(good_map, missing, "1");
        ADD_FAILURE() << "no failure for a missing RPD file";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ENOENT);
        EXPECT_EQ(std::string(error.what()), "[Errno 2] No such file or directory: '" + missing.string() + "'");
    }
}

TEST(AccountingOptionsLoad, EmptyPathsCountAsNotGiven) {
    // The optionals do hold a value, an empty path, and must still behave like std::nullopt
    // instead of leading to an attempt to open a file.
    auto options = load_options(std::filesystem::path(), std::filesystem::path(), "5");
    EXPECT_EQ(options.tolerance.to_string(), "5");
    EXPECT_TRUE(options.expected_pd.empty());
    EXPECT_TRUE(options.expected_rpd.empty());
    EXPECT_EQ(options.pd_map_source, "");
    EXPECT_EQ(options.rpd_expected_source, "");
}

}  // namespace
}  // namespace veltrona::accounting
