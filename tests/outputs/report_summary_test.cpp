// The summary on top of the report: the verdict in one sentence, the file's facts in words,
// the findings counted over all of them, the run's program, schema and time.

#include "outputs/report_summary.h"
#include "pipeline/pipeline.h"
#include "support/files.h"
#include "support/official_schema.h"
#include "support/raw_finding.h"

#include <gtest/gtest.h>

#include <libxml/HTMLparser.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace veltrona::outputs {
namespace {

namespace fs = std::filesystem;

// The section's text as a reader sees it: tags gone, entities read, white space single.
std::string visible_text(const std::string& html) {
    // The encoding is given because the section is a fragment that need not declare one, and its
    // Polish letters must survive. The parser puts the missing html and body elements around the
    // fragment, so there is a single root to walk from. The options keep parse complaints quiet
    // and forbid network access.
    htmlDocPtr document = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                                         HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    std::string text;
    std::vector<xmlNode*> stack{xmlDocGetRootElement(document)};
    // Cells and paragraphs end with a space so that neighbours do not run together.
    const auto walk = [&](auto&& self, xmlNode* node) -> void {
        // Siblings are taken by the loop and children by recursion, which gives document order.
        // The lambda receives itself as an argument because a lambda has no name of its own to
        // call.
        for (; node != nullptr; node = node->next) {
            if (node->type == XML_TEXT_NODE) text += reinterpret_cast<const char*>(node->content);
            self(self, node->children);
            // The space follows every element, inline ones too. That is why the expected text
            // further down reads "SHA-256: ccc… . Raport", with a space before the full stop.
            if (node->type == XML_ELEMENT_NODE) text += ' ';
        }
    };
    walk(walk, xmlDocGetRootElement(document));
    // The text has been copied into a string by now, so the tree can go.
    xmlFreeDoc(document);
    return std::regex_replace(text, std::regex("\\s+"), " ");
}

// The results are held by reference and must outlive the call. A null run stands for a report
// without a run description. The time passed is the current one, so tests can match it only by its
// shape.
std::string summary_of(const std::vector<std::reference_wrapper<const model::FileResult>>& results,
                       const RunDescription* run) {
    std::string html;
    append_summary(html, results, run, std::chrono::system_clock::now());
    return html;
}

// Builds a result without validating a file; the path is just a label. An empty xsd_valid means
// that no schema was used, which is different from false. Errors and warnings go to different
// categories, so each category row of the table has one count that stays 0.
model::FileResult result_with(std::optional<bool> xsd_valid, int errors, int warnings) {
    model::FileResult result("/dane/plik.xml");
    result.xml_valid = true;
    result.xsd_valid = xsd_valid;
    for (int i = 0; i < errors; ++i) testing::add_raw_finding(result, model::LEVEL_ERROR, "DZIENNIK", "X", "b");
    for (int i = 0; i < warnings; ++i) testing::add_raw_finding(result, model::LEVEL_WARNING, "KONTRAHENT", "Y", "o");
    return result;
}

TEST(ReportSummary, VerdictSaysTheStatusInOneSentenceWithCountedNouns) {
    struct Case {
        std::optional<bool> xsd_valid;
        int errors, warnings;
        std::string sentence;
    };
    // The counts are picked for the three Polish plural forms: 1 ostrzeżenie, 22 ostrzeżenia, but
    // 5 and 12 ostrzeżeń, since 12 does not follow the rule for numbers ending in 2. 21000 also
    // checks the grouping of thousands. The schema status picks the wording: not checked, failed,
    // or passed with errors from the other checks.
    for (const Case& c : std::vector<Case>{
             {true, 0, 0, "Plik jest zgodny ze schematem, a kontrole nie wykazały nieprawidłowości."},
             {true, 0, 1, "Plik jest zgodny ze schematem; przed wysłaniem przejrzyj 1 ostrzeżenie."},
             {true, 0, 22, "Plik jest zgodny ze schematem; przed wysłaniem przejrzyj 22 ostrzeżenia."},
             {true, 0, 12, "Plik jest zgodny ze schematem; przed wysłaniem przejrzyj 12 ostrzeżeń."},
             {std::nullopt, 0, 5,
              "Plik sprawdzono bez schematu XSD, więc jego zgodności ze schematem nie oceniono; kontrole zgłosiły 5 "
              "ostrzeżeń."},
             {std::nullopt, 0, 0,
              "Plik sprawdzono bez schematu XSD, więc jego zgodności ze schematem nie oceniono; kontrole nie wykazały "
              "nieprawidłowości."},
             {false, 1, 0, "Plik jest niezgodny ze schematem XSD i przed wysłaniem wymaga poprawienia: 1 błąd."},
             {true, 2, 1, "Plik wymaga poprawienia przed wysłaniem: 2 błędy i 1 ostrzeżenie."},
             {true, 21000, 4, "Plik wymaga poprawienia przed wysłaniem: 21 000 błędów i 4 ostrzeżenia."},
         }) {
        SCOPED_TRACE(c.sentence);
        EXPECT_EQ(verdict_sentence(result_with(c.xsd_valid, c.errors, c.warnings)), c.sentence);
    }
}

// The counts come from every finding, also those the result keeps on disk beyond the 400 it
// holds in memory.
TEST(ReportSummary, CountsEveryFindingByCategoryAndLevel) {
    const model::FileResult result = result_with(true, 1500, 7);
    // 1500 + 7 findings were added. If memory held them all, the test would pass even with counts
    // taken from memory alone, so this must hold first.
    ASSERT_LT(result.issues.size(), 1507u);
    const std::string text = visible_text(summary_of({std::cref(result)}, nullptr));
    // Each row reads category, errors, warnings, and the last row sums the columns.
    EXPECT_NE(text.find("Kategoria Błędy Ostrzeżenia DZIENNIK 1 500 0 KONTRAHENT 0 7 Razem 1 500 7"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Plik wymaga poprawienia przed wysłaniem: 1 500 błędów i 7 ostrzeżeń."), std::string::npos);
}

// The examples as a bookkeeper reads them: taxpayer, period, office and purpose in words,
// size and turnover the Polish way; the run's program and schema with its hash.
TEST(ReportSummary, TellsTheFilesFactsAndTheRunsSchemaInWords) {
    const fs::path valid = testing::source_path("examples/przyklad_poprawny.xml");
    const fs::path faulty = testing::source_path("examples/przyklad_z_bledami.xml");
    // Both examples go through the real pipeline, so a change to the example files or to the
    // checks can change the expected text below.
    const model::FileResult first = pipeline::validate_file(valid, testing::official_schema());
    const model::FileResult second = pipeline::validate_file(faulty, testing::official_schema());
    // The hash is a made-up one of the right length, 64 hex digits. The same object is altered and
    // reused at the end of the test.
    RunDescription run{.schema = testing::official_schema(),
                       .schema_set_sha256 = std::string(64, 'c'),
                       .schema_origin = model::SchemaOrigin{model::SchemaOrigin::Kind::bundled, "JPK_KR_PD(1), XSD v1-1", ""}};
    const std::string text = visible_text(summary_of({std::cref(first), std::cref(second)}, &run));

    // The text is matched in pieces that stop before values that vary, such as the time and the
    // file size; patterns check those afterwards. The faulty file's error count is written without
    // grouping and with "błędów", so the example must keep a count that takes this form: 5 would
    // do, 3 (błędy) or 1500 (1 500) would not.
    for (const std::string& expected : std::vector<std::string>{
             "Program: Veltrona 3.0.2. Schemat: oficjalny zestaw Ministerstwa Finansów (JPK_KR_PD(1), XSD v1-1), "
             "dostarczony z programem. SHA-256: " + std::string(64, 'c') + " . Raport sporządzono ",
             "1. przyklad_poprawny.xml Plik jest zgodny ze schematem, a kontrole nie wykazały nieprawidłowości. "
             "Podatnik Drukarnia Wisła Sp. z o.o., NIP 6772314807 Okres 01.01.2024 – 31.12.2024 "
             "Urząd skarbowy DRUGI URZĄD SKARBOWY KRAKÓW (1228) Cel złożenia złożenie JPK po raz pierwszy Rozmiar pliku ",
             "Obroty dziennika 36 900,00 zł Brak ustaleń.",
             "2. przyklad_z_bledami.xml Plik jest niezgodny ze schematem XSD i przed wysłaniem wymaga poprawienia: " +
                 std::to_string(second.errors()) + " błędów.",
         }) {
        EXPECT_NE(text.find(expected), std::string::npos) << "missing: " << expected << "\nin: " << text;
    }
    EXPECT_TRUE(std::regex_search(text, std::regex("Raport sporządzono \\d\\d\\.\\d\\d\\.\\d{4} o \\d\\d:\\d\\d \\(czas lokalny\\)")));
    // Accepts 10,0 to 19,9 kB with a decimal comma; an example file that grows or shrinks out of
    // this range fails here.
    EXPECT_TRUE(std::regex_search(text, std::regex("Rozmiar pliku 1\\d,\\d kB"))) << text;
    // The faulty example's counts add up to its findings.
    EXPECT_NE(text.find("Razem " + std::to_string(second.errors()) + " " + std::to_string(second.warnings())),
              std::string::npos);

    // Without a schema, and with a set downloaded on a day.
    run.schema.reset();
    // Only the schema was cleared. The hash and origin are still set, so this also shows that a
    // missing schema outweighs them.
    EXPECT_NE(visible_text(summary_of({std::cref(first)}, &run)).find("Schemat: bez schematu XSD (zgodności ze schematem nie sprawdzano)."),
              std::string::npos);
    run.schema = testing::official_schema();
    run.schema_origin = model::SchemaOrigin{model::SchemaOrigin::Kind::downloaded, "JPK_KR_PD(1), XSD v1-1", "2026-06-15T12:00:00Z"};
    // The stored UTC timestamp is shown as a day alone, in Polish order.
    EXPECT_NE(visible_text(summary_of({std::cref(first)}, &run)).find(", pobrany ze strony Ministerstwa 15.06.2026."),
              std::string::npos);
}

// The pictures: a pair of bars per category (errors, warnings) scaled to the largest count, and
// each RPD field beside the turnover of the accounts marked for it.
TEST(ReportSummary, PicturesDrawTheCountsAndTheRpdBesideTheMarks) {
    const model::FileResult counted = result_with(true, 30, 15);
    const std::string html = summary_of({std::cref(counted)}, nullptr);
    EXPECT_NE(html.find("<figcaption>Ustalenia według kategorii"), std::string::npos);
    // DZIENNIK: 30 errors, the longest bar; KONTRAHENT: 15 warnings, half as long.
    EXPECT_NE(html.find("width=\"360.0\" height=\"10\" fill=\"#c0392b\""), std::string::npos) << html;
    // Both levels share one scale: 15 / 30 × 360 = 180.0. With a scale for each level, this bar
    // would be 360.0 wide as well.
    EXPECT_NE(html.find("width=\"180.0\" height=\"10\" fill=\"#e0a020\""), std::string::npos) << html;
    // The pictures have to be plain markup that shows without any script.
    EXPECT_EQ(std::regex_search(html, std::regex("<script")), false);

    const model::FileResult example =
        pipeline::validate_file(testing::source_path("examples/przyklad_poprawny.xml"), testing::official_schema());
    // Without RPD fields there would be no picture to look for, so stop here with a clear cause.
    ASSERT_FALSE(example.tax_summary.empty());
    const std::string text = visible_text(summary_of({std::cref(example)}, nullptr));
    EXPECT_NE(text.find("Pola RPD a obroty netto kont oznaczonych znacznikami PD kwota w RPD obroty netto oznaczonych "
                        "kont K_1 – PD1 14 000,00 zł 14 000,00 zł K_4 – PD4 3 000,00 zł 3 000,00 zł"),
              std::string::npos)
        << text;
}

TEST(ReportSummary, BalanceNoteSaysHowManyAccountsOfHowManyAreDrawn) {
    struct Case {
        std::int64_t accounts, failed_accounts, largest;
        int drawn, failed_drawn;
        std::string note;
    };
    // An account can be both among the largest and failed, and is then drawn once. In the fourth
    // case 20 largest and 4 failed give 22 drawn, so 2 overlap; in the last, 20 + 20 with 31 drawn
    // means 9 overlap. The nouns follow the plural rule again: 22 konta, but 20 and 31 kont.
    for (const Case& c : std::vector<Case>{
             {13, 1, 13, 13, 1,
              "Wykres obejmuje wszystkie konta z saldem końcowym (13); konta z niezgodnym uzgodnieniem (1) zaznaczono na "
              "czerwono."},
             {1, 0, 1, 1, 0, "Wykres obejmuje wszystkie konta z saldem końcowym (1); żadne nie ma niezgodnego uzgodnienia."},
             {3412, 0, 20, 20, 0,
              "Wykres obejmuje 20 kont z 3 412 z saldem końcowym: 20 o największych saldach; żadne konto nie ma "
              "niezgodnego uzgodnienia."},
             {3412, 4, 20, 22, 4,
              "Wykres obejmuje 22 konta z 3 412 z saldem końcowym: 20 o największych saldach oraz wszystkie z "
              "niezgodnym uzgodnieniem (4), zaznaczone na czerwono."},
             {21000, 2500, 20, 31, 20,
              "Wykres obejmuje 31 kont z 21 000 z saldem końcowym: 20 o największych saldach oraz 20 o największych "
              "saldach spośród 2 500 z niezgodnym uzgodnieniem, zaznaczone na czerwono."},
         }) {
        model::BalanceOverview balances{.accounts = c.accounts, .failed_accounts = c.failed_accounts, .largest = c.largest};
        // The first failed_drawn entries carry the failure flag: with 22 drawn and 4 failed, K0 to
        // K3 are marked. The amounts are all alike, as only the note is tested.
        for (int i = 0; i < c.drawn; ++i) balances.drawn.push_back({"K" + std::to_string(i), "1.00", i < c.failed_drawn});
        EXPECT_EQ(balance_note(balances), c.note);
    }
}

// The example's account 202, whose turnover differs from its postings, is drawn in red among
// the others, each balance with its side (S_11 of 6150.00: a credit balance).
TEST(ReportSummary, BalancesPictureMarksTheAccountsWhoseReconciliationFailed) {
    const model::FileResult example =
        pipeline::validate_file(testing::source_path("examples/przyklad_z_bledami.xml"), testing::official_schema());
    ASSERT_TRUE(example.balances.has_value());
    const std::string html = summary_of({std::cref(example)}, nullptr);
    const auto figure = html.find("<figcaption>Salda końcowe kont (S_10 − S_11)");
    ASSERT_NE(figure, std::string::npos) << html;
    // Cut out this one figure, because the chart of findings uses the same red for its error bars.
    const std::string picture = html.substr(figure, html.find("</figure>", figure) - figure);
    std::map<std::string, std::string> fill_of;
    // The groups are the account, the bar's colour and the balance label. The match needs name,
    // bar and label directly after one another, with fill as the last attribute of the bar, so a
    // change in the markup's layout breaks it.
    const std::regex bar("<text[^>]*>([^<]*)</text><rect[^>]*fill=\"(#[0-9a-f]+)\"/><text[^>]*>([^<]*)</text>");
    std::vector<std::string> texts;
    // The iterator keeps pointers into the string and the regex, so both are named variables that
    // outlive the loop.
    for (std::sregex_iterator it(picture.begin(), picture.end(), bar), end; it != end; ++it) {
        fill_of[(*it)[1]] = (*it)[2];
        texts.push_back((*it)[1].str() + " " + (*it)[3].str());
    }
    // Counts distinct accounts, since a repeated name would overwrite its entry. It also stops the
    // test when the pattern matches nothing; the loop below would then pass without checking a
    // single bar.
    ASSERT_EQ(fill_of.size(), 13u) << picture;
    for (const auto& [account, fill] : fill_of) EXPECT_EQ(fill, account == "202" ? "#c0392b" : "#5b8fc7") << account;
    // S_10 − S_11 is negative here, yet the label shows the amount without a sign and lets "Ma"
    // (credit) tell the side.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "202 6 150,00 zł Ma"), texts.end())
        << ::testing::PrintToString(texts);
    EXPECT_NE(visible_text(html).find("Wykres obejmuje wszystkie konta z saldem końcowym (13); konta z niezgodnym "
                                      "uzgodnieniem (1) zaznaczono na czerwono."),
              std::string::npos);
}

}  // namespace
}  // namespace veltrona::outputs
