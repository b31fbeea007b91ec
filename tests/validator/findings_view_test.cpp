// The findings list's filters and counts over every finding of a file, those in its spool too,
// and the CSV file a spreadsheet in Polish reads.
#include "support/files.h"
#include "support/raw_finding.h"
#include "validator/findings_csv.h"
#include "validator/findings_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace veltrona::testing {
namespace {

using model::Level;
using validator::FindingFilter;

// A value starting with `=`, `+`, `-`, `@` or a tab gets an apostrophe in front, so that a
// spreadsheet takes it as text; `a=b` stays as it is because only the start counts. Semicolons,
// quotes and line breaks call for quoting, with inner quotes doubled. Both can apply, and then the
// apostrophe ends up inside the quotes, as the HYPERLINK row shows. A comma needs no quoting since
// the separator is a semicolon.
TEST(CsvField, QuotesAsRfc4180AndDisarmsFormulas) {
    struct Case {
        std::string value, written;
    };
    for (const auto& [value, written] : std::vector<Case>{
             {"", ""},
             {"Konto 201-1", "Konto 201-1"},
             {"Zażółć gęślą jaźń", "Zażółć gęślą jaźń"},
             {"a;b", "\"a;b\""},
             {"powiedział \"tak\"", "\"powiedział \"\"tak\"\"\""},
             {"dwa\r\nwiersze", "\"dwa\r\nwiersze\""},
             {"jeden\nwiersz", "\"jeden\nwiersz\""},
             {"=SUMA(A1:A9)", "'=SUMA(A1:A9)"},
             {"+48 123", "'+48 123"},
             {"-12,50", "'-12,50"},
             {"@cmd", "'@cmd"},
             {"\tukryte", "'\tukryte"},
             {"=HYPERLINK(\"x\";1)", "\"'=HYPERLINK(\"\"x\"\";1)\""},
             {"a=b", "a=b"},
         }) {
        EXPECT_EQ(validator::csv_field(value), written) << value;
    }
}

// 1 000 findings of one code, the first 400 kept in memory, then three errors of other codes
// that only the spool holds.
model::FileResult many_of_one_kind() {
    model::FileResult result("wiele.xml");
    // Each message has its own number, K0 to K999, so a search can single out one finding. K999
    // lies well beyond those kept in memory.
    for (int i = 0; i < 1000; ++i)
        add_raw_finding(result, Level::warning, "SPÓJNOŚĆ", "BRAK_KONTRAHENTA",
                        "Kod D_3=K" + std::to_string(i) + " nie wystepuje w polach T_1 sekcji Kontrahent.",
                        {.line = 100 + i});
    add_raw_finding(result, Level::error, "SUMY KONTROLNE", "NIEZGODNE_CTRL", "C_2: wykazano 10, obliczono 12.",
                    {.line = 5});
    add_raw_finding(result, Level::error, "SUMY KONTROLNE", "NIEZGODNE_CTRL", "C_3: wykazano 1, obliczono 2.",
                    {.line = 6});
    // The only finding with an account, which lets the tests search by the account's name and
    // check the two account columns of the CSV file.
    add_raw_finding(result, Level::error, "SALDA ZOIS", "SALDO_NIEZGODNE", "Konto 201-1: saldo netto inne.",
                    {.line = 7, .account_number = "201-1", .account_name = "Rozrachunki z odbiorcami"});
    return result;
}

TEST(FindingsView, CountsEveryFindingOfTheFileByCode) {
    const model::FileResult result = many_of_one_kind();
    // Makes sure the limit in memory was really reached. Without that, nothing would be in the
    // spool and the counts below would prove nothing about it.
    ASSERT_EQ(result.issues.size(), model::MAX_ISSUES);
    const auto counts = validator::count_by_code(result);
    // A fatal check, because the lines below index the first three entries.
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[0].code, "BRAK_KONTRAHENTA");
    EXPECT_EQ(counts[0].warnings, 1000);
    EXPECT_EQ(counts[0].errors, 0);
    EXPECT_EQ(counts[1].code, "NIEZGODNE_CTRL");
    EXPECT_EQ(counts[1].errors, 2);
    EXPECT_EQ(counts[1].category, "SUMY KONTROLNE");
    EXPECT_EQ(counts[2].code, "SALDO_NIEZGODNE");
    // Each category appears once and in sorted order, although the findings were added in another
    // one.
    EXPECT_EQ(validator::categories_of(counts),
              (std::vector<std::string>{"SALDA ZOIS", "SPÓJNOŚĆ", "SUMY KONTROLNE"}));
    EXPECT_THAT(validator::explanation_of("NIEZGODNE_CTRL"), ::testing::StartsWith("Suma kontrolna podana w pliku"));
    // An unknown code gives an empty text, not an exception.
    EXPECT_EQ(validator::explanation_of("KOD_SPOZA_KATALOGU"), "");
}

TEST(FindingsView, FiltersReachTheSpooledFindings) {
    const model::FileResult result = many_of_one_kind();
    struct Case {
        const char* name;
        FindingFilter filter;
        std::int64_t matching;
        std::string first_code;
    };
    // The expected numbers follow from the findings built above: 1000 warnings, two NIEZGODNE_CTRL
    // errors and one SALDO_NIEZGODNE make 1003. The three errors lie only in the spool, so their
    // rows fail if just the memory is searched. The "spójność" row needs case folding beyond
    // ASCII, and the last row shows that level and category must both hold.
    for (const auto& [name, filter, matching, first_code] : std::vector<Case>{
             {"nothing narrowed", {}, 1003, "BRAK_KONTRAHENTA"},
             {"errors", {.level = Level::error}, 3, "NIEZGODNE_CTRL"},
             {"a category", {.category = "SALDA ZOIS"}, 1, "SALDO_NIEZGODNE"},
             {"a code, in another letter case", {.search = "niezgodne_ctrl"}, 2, "NIEZGODNE_CTRL"},
             {"an account's name", {.search = "rozrachunki"}, 1, "SALDO_NIEZGODNE"},
             {"a message's words", {.search = "D_3=K999 "}, 1, "BRAK_KONTRAHENTA"},
             {"a field in the message", {.search = "c_3:"}, 1, "NIEZGODNE_CTRL"},
             {"Polish letters in another letter case", {.search = "spójność"}, 1000, "BRAK_KONTRAHENTA"},
             {"level and category together", {.level = Level::warning, .category = "SUMY KONTROLNE"}, 0, ""},
         }) {
        SCOPED_TRACE(name);
        const auto selection = validator::select_findings(result, filter, 400);
        EXPECT_EQ(selection.matching, matching);
        // `matching` counts past the cap while `shown` stops at it: 1003 matches give 400 shown, 3
        // matches give 3.
        EXPECT_EQ(selection.shown.size(), std::min<std::size_t>(400, static_cast<std::size_t>(matching)));
        // An empty code stands for a filter without matches, where there is no first element to
        // look at.
        if (!first_code.empty()) {
            ASSERT_FALSE(selection.shown.empty());
            EXPECT_EQ(selection.shown[0].code, first_code);
        }
    }
}

TEST(FindingsCsv, WritesEveryMatchingFindingForExcel) {
    TempFolder folder;
    const model::FileResult result = many_of_one_kind();
    const auto target = folder.path() / "ustalenia.csv";
    // The returned number counts findings and leaves out the header line.
    EXPECT_EQ(validator::write_findings_csv(result, {.level = Level::error}, target), 3);
    const std::string text = read_text(target);
    // The byte order mark tells Excel that the file is UTF-8. The first column numbers the
    // selected findings from 1, not by their place in the file, where these three come after a
    // thousand others. Empty fields keep their semicolons so that the columns stay aligned.
    EXPECT_EQ(text,
              "\xEF\xBB\xBF"
              "Lp.;Poziom;Kod;Kategoria;Wiersz;Konto;Nazwa konta;Pole;Wartość pola;Opis\r\n"
              "1;BŁĄD;NIEZGODNE_CTRL;SUMY KONTROLNE;5;;;;;C_2: wykazano 10, obliczono 12.\r\n"
              "2;BŁĄD;NIEZGODNE_CTRL;SUMY KONTROLNE;6;;;;;C_3: wykazano 1, obliczono 2.\r\n"
              "3;BŁĄD;SALDO_NIEZGODNE;SALDA ZOIS;7;201-1;Rozrachunki z odbiorcami;;;Konto 201-1: saldo netto inne.\r\n");

    // Every finding, the spooled ones too: a header and a line for each.
    EXPECT_EQ(validator::write_findings_csv(result, {}, target), 1003);
    const std::string all = read_text(target);
    // 1003 findings and a header. Counting line feeds works because no message here contains one,
    // and the total also shows that the second write replaced the earlier file instead of adding
    // to it.
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 1004);

    // A target that cannot be written leaves the earlier file as it was and no temporary beside it.
    const auto blocked = folder.write("plik.txt", "x") / "ustalenia.csv";
    // The target's parent is a regular file, so creating anything below it fails even for root,
    // which a folder closed by its permissions would not ensure.
    EXPECT_THROW(validator::write_findings_csv(result, {}, blocked), std::system_error);
    EXPECT_EQ(read_text(target), all);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++entries;
    // The two entries are `ustalenia.csv` and `plik.txt`; a third would be a temporary left
    // behind.
    EXPECT_EQ(entries, 2u);
}

}  // namespace
}  // namespace veltrona::testing
