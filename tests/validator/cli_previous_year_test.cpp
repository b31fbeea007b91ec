// The terminal program with --poprzedni-rok: last year's file is validated as the run's first
// file, and the comparison of its closing balance with this year's opening one is one line
// after the files' lines, a section of the report and the exit status.
#include "support/files.h"
#include "support/hostile_inputs_table.h"
#include "support/process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace veltrona {
namespace {

using testing::TempFolder;

// Runs the real binary on a pair of yearly ledgers and checks what it prints, writes and returns
// when the earlier one is given as the previous year. The fixture holds the unmodified text of
// last year's file and a copy of this year's in a temporary folder. Tests alter last year's text
// in memory, or name another file, and start a fresh process for every variant. Results are then
// read from standard output, the HTML report, the JSON file and the exit status.
class PreviousYearOption : public ::testing::Test {
protected:
    // Declared before this_year, whose initialiser already writes into it; members initialise in
    // declaration order, so moving it down would use a folder not yet built.
    TempFolder folder;
    std::string schema = testing::official_schema().string();
    std::string last_year = testing::read_text(testing::source_path("tests/data/poprzedni_rok/rok_2023.xml"));
    std::string this_year =
        folder.write("rok_2024.xml", testing::read_text(testing::source_path("tests/data/poprzedni_rok/rok_2024.xml")))
            .string();

    // Each call overwrites rok_2023.xml, so one test may call it repeatedly with different text,
    // and raport.html belongs to the latest call. LOCALAPPDATA points inside the folder, which
    // keeps the user's own application data out of the run.
    testing::ProcessOutcome run(const std::string& previous_text) {
        const std::string previous = folder.write("rok_2023.xml", previous_text).string();
        return testing::run_process(VELTRONA_BINARY,
                                    {"--xsd", schema, "--xml", this_year, "--poprzedni-rok", previous, "--show-issues",
                                     "0", "--out", (folder.path() / "raport.html").string()},
                                    folder.path().string(), {{"LOCALAPPDATA", (folder.path() / "appdata").string()}});
    }
};

// The first run sets the baseline: equal balances give status 0. The second changes one amount in
// last year's file and must turn the comparison line, the report and the status.
TEST_F(PreviousYearOption, MatchingYearsPassAndADifferenceIsAnErrorWithStatusOne) {
    const std::string files =
        "OK            rok_2023.xml  |  XSD=True  bledy=0 ostrzezenia=0\n"
        "OK            rok_2024.xml  |  XSD=True  bledy=0 ostrzezenia=0\n";
    // The comparison line spells błędy and ostrzeżenia with Polish letters, while the files' lines
    // use bledy and ostrzezenia, so the two formats can't share one expected string. The status
    // word is padded to 14 characters in both: OK with 12 spaces, BŁĄD with 10.
    const std::string title = "Poprzedni rok: bilans zamknięcia a bilans otwarcia  |  rok_2023.xml → rok_2024.xml  |  ";

    auto matching = run(last_year);
    EXPECT_EQ(matching.status, 0) << matching.out << matching.err;
    // starts_with also pins that nothing is printed ahead of the files' lines and that the report
    // heading follows the comparison directly.
    EXPECT_TRUE(matching.out.starts_with(files + "OK            " + title + "błędy=0 ostrzeżenia=0\nRaport HTML:\n"))
        << matching.out;

    auto differing = run(testing::replace_once(last_year, "<tns:S_10>1000.00</tns:S_10>", "<tns:S_10>1200.00</tns:S_10>"));
    EXPECT_EQ(differing.status, 1) << differing.err;
    // The file of last year has its own findings now (its closing no longer follows from its
    // turnover); the comparison's line stays the one after the files' lines.
    EXPECT_NE(differing.out.find("\nOK            rok_2024.xml  |  XSD=True  bledy=0 ostrzezenia=0\nBŁĄD          " +
                                 title + "błędy=1 ostrzeżenia=0\nRaport HTML:\n"),
              std::string::npos)
        << differing.out;
    const std::string report = testing::read_text(folder.path() / "raport.html");
    EXPECT_NE(report.find("<section id=\"porownanie-plikow\""), std::string::npos);
    // The sign is this year's opening minus last year's closing: 1000.00 - 1200.00 = -200,00 on
    // the Wn side, with the Ma side untouched.
    EXPECT_NE(report.find("różnica Wn -200,00, Ma 0,00."), std::string::npos);
}

// With a different NIP the comparison line names rok_2023.xml alone, without the arrow to
// rok_2024.xml, and counts one error.
TEST_F(PreviousYearOption, AFileOfAnotherTaxpayerIsNoFollowingYear) {
    auto outcome = run(testing::replace_once(last_year, "<etd:NIP>6772314807</etd:NIP>", "<etd:NIP>5260250274</etd:NIP>"));
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_NE(outcome.out.find("BŁĄD          Poprzedni rok: bilans zamknięcia a bilans otwarcia  |  rok_2023.xml  |  "
                               "błędy=1 ostrzeżenia=0\n"),
              std::string::npos)
        << outcome.out;
}

// Every case appends its result to one string, which is compared as a whole with the documented
// outcome, so case labels, their order and the wording are part of the expectation.
TEST_F(PreviousYearOption, LastYearsFileThatCannotBeComparedIsAnErrorOfTheComparison) {
    struct Case {
        std::string label;
        std::vector<std::string> previous;  // --poprzedni-rok and what it names
    };
    // Cutting the text at half its byte length leaves elements unclosed, so the XML is not well
    // formed.
    const std::string truncated = folder.write("ucięty.xml", last_year.substr(0, last_year.size() / 2)).string();
    const std::string with_dtd =
        folder.write("z_dtd.xml", testing::replace_once(last_year, "<tns:JPK", "<!DOCTYPE x [<!ENTITY a \"b\">]><tns:JPK"))
            .string();
    const Case cases[] = {
        {"missing", {(folder.path() / "brak.xml").string()}},
        {"truncated", {truncated}},
        {"with a DTD", {with_dtd}},
        {"this year's own file", {this_year}},
    };
    std::string seen;
    for (const Case& c : cases) {
        const auto json = (folder.path() / "wynik.json").string();
        // Started directly instead of through run(), which would always create rok_2023.xml; here
        // the path itself is the input, including one that doesn't exist.
        auto outcome = testing::run_process(VELTRONA_BINARY,
                                            {"--xsd", schema, "--xml", this_year, "--poprzedni-rok", c.previous[0],
                                             "--show-issues", "0", "--out", (folder.path() / "r.html").string(),
                                             "--json", json},
                                            folder.path().string(),
                                            {{"LOCALAPPDATA", (folder.path() / "appdata").string()}});
        // at() throws when a key or the first comparison is absent, so a run that reports no
        // comparison fails the test instead of adding an empty entry.
        const auto document = nlohmann::json::parse(testing::read_text(json));
        std::string codes;
        for (const auto& finding : document.at("comparisons").at(0).at("findings"))
            codes += (codes.empty() ? "" : ", ") + finding.at("code").get<std::string>();
        seen += (seen.empty() ? "" : "; ") + c.label + ": exit status " + std::to_string(outcome.status) + ", " +
                std::to_string(document.at("files").size()) + " file(s) validated, comparison " + codes;
    }
    EXPECT_EQ(testing::documented_outcome("CLI-PREVIOUS-YEAR-UNUSABLE"), seen) << "outcome: " << seen;
}

}  // namespace
}  // namespace veltrona
