// The terminal program with --porownaj: both files are validated as usual, then the correction
// is compared with its original in one line after the files' lines, a section of the report
// and the exit status.
#include "support/files.h"
#include "support/process.h"

#include <gtest/gtest.h>

namespace veltrona {
namespace {

using testing::TempFolder;

// Runs the real program on an original file and its correction and checks three places where the
// comparison shows: a line of output, a section of the HTML report and the exit status.
// correction_of() makes the smallest correction from the example, a test may change one more
// value, compare() writes both files and run() starts the program with the shared options. Each
// test has its own temporary folder, but two comparisons within a test reuse the same file names,
// so output and report must be checked before the next one.
class CorrectionOption : public ::testing::Test {
protected:
    TempFolder folder;
    std::string schema = testing::official_schema().string();
    std::string example = testing::example_text("przyklad_poprawny.xml");
    // Changes the purpose from 1 to 2 and moves the timestamp later. Neither counts as a
    // difference: the identical pair below is built with this function alone.
    std::string correction_of(std::string text) {
        text = testing::replace_once(text, "<tns:CelZlozenia>1</tns:CelZlozenia>", "<tns:CelZlozenia>2</tns:CelZlozenia>");
        return testing::replace_once(text, "2025-03-14T09:30:00Z", "2025-06-02T08:00:00Z");
    }

    testing::ProcessOutcome run(const std::vector<std::string>& arguments) {
        // "--show-issues 0" keeps single findings out of the output, so the expected lines can be
        // matched as one unbroken text.
        std::vector<std::string> all = {"--xsd", schema, "--show-issues", "0", "--out",
                                        (folder.path() / "raport.html").string()};
        // The test's own arguments come last, so a missing second file for --porownaj really is
        // the end of the command line.
        all.insert(all.end(), arguments.begin(), arguments.end());
        return testing::run_process(VELTRONA_BINARY, all, folder.path().string(),
                                    {{"LOCALAPPDATA", (folder.path() / "appdata").string()}});
    }
    // The order matters: the original goes first and the correction second, and the output names
    // them in that order.
    testing::ProcessOutcome compare(const std::string& correction_text) {
        const auto original = folder.write("pierwotny.xml", example).string();
        const auto correction = folder.write("korekta.xml", correction_text).string();
        return run({"--porownaj", original, correction});
    }
};

TEST_F(CorrectionOption, ChangedAmountIsCountedInTheLineAndListedInTheReport) {
    std::string changed = correction_of(example);
    // Raises one amount in one entry by 100, so exactly one changed entry is expected and all the
    // other counts stay at 0.
    changed = testing::replace_once(changed, "<tns:D_11>12300.00</tns:D_11>", "<tns:D_11>12400.00</tns:D_11>");
    const auto outcome = compare(changed);
    // The correction's own checks find the entry's amount apart from its postings: that error
    // is the file's, and gives the status; the comparison itself has no finding.
    EXPECT_EQ(outcome.status, 1) << outcome.out << outcome.err;
    // The text stops before the number of errors, so the test does not depend on how many checks
    // notice the altered amount.
    EXPECT_NE(outcome.out.find("BŁĄD          korekta.xml  |  XSD=True  bledy="), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("OK            pierwotny.xml  |  XSD=True  bledy=0 ostrzezenia=0\n"), std::string::npos);
    // The comparison reads OK although the run ends with status 1. Starting after a line break and
    // running into "Raport HTML:" fixes its place between the files' lines and the report's path.
    EXPECT_NE(outcome.out.find("\nOK            Porównanie korekty z plikiem pierwotnym  |  pierwotny.xml → korekta.xml  |  "
                               "konta: dodane 0, usunięte 0, zmienione 0; zapisy: dodane 0, usunięte 0, zmienione 1; "
                               "kontrahenci: dodani 0, usunięci 0, zmienieni 0; sumy kontrolne i RPD: zmienione pola 0  |  "
                               "błędy=0 ostrzeżenia=0\nRaport HTML:\n"),
              std::string::npos)
        << outcome.out;
    const std::string report = testing::read_text(folder.path() / "raport.html");
    const auto section = report.find("<section id=\"porownanie-korekty\"");
    ASSERT_NE(section, std::string::npos);
    // The search starts at the comparison section, so a similar row earlier in the report cannot
    // satisfy it. The last cell is the correction minus the original: 12400 - 12300 gives +100,00.
    EXPECT_NE(report.find("<td>zmienione</td><td>SPRZ / 1</td><td>D_11</td><td>12 300,00</td><td>12 400,00</td>"
                          "<td>+100,00</td>",
                          section),
              std::string::npos);
}

TEST_F(CorrectionOption, IdenticalPairSaysSoAndAnotherTaxpayerIsAnError) {
    const auto same = compare(correction_of(example));
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_NE(same.out.find("pierwotny.xml → korekta.xml  |  brak różnic między plikami  |  błędy=0 ostrzeżenia=0"),
              std::string::npos)
        << same.out;
    EXPECT_NE(testing::read_text(folder.path() / "raport.html").find("Korekta nie różni się od pliku pierwotnego"),
              std::string::npos);

    // Only the correction gets another tax number. The pair then belongs to two taxpayers, and the
    // comparison gives one error instead of counts.
    const auto other = compare(
        testing::replace_once(correction_of(example), "<etd:NIP>6772314807</etd:NIP>", "<etd:NIP>5260250274</etd:NIP>"));
    EXPECT_EQ(other.status, 1) << other.err;
    EXPECT_NE(other.out.find("\nBŁĄD          Porównanie korekty z plikiem pierwotnym  |  pierwotny.xml → korekta.xml  |  "
                             "różnic nie ustalono  |  błędy=1 ostrzeżenia=0\n"),
              std::string::npos)
        << other.out;
    // Read again, since the second run has written its own report under the same name.
    const std::string report = testing::read_text(folder.path() / "raport.html");
    EXPECT_NE(report.find("KOREKTA_INNY_PODATNIK"), std::string::npos);
    // With no differences established, the summary heading must be missing, so the error cannot be
    // mistaken for a comparison without changes.
    EXPECT_EQ(report.find("<h3>Podsumowanie</h3>"), std::string::npos);
}

// A wrong number of files is an error of usage, with status 2, not a finding with status 1.
TEST_F(CorrectionOption, OptionTakesExactlyTwoFiles) {
    const auto original = folder.write("pierwotny.xml", example).string();
    const auto outcome = run({"--porownaj", original});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("veltrona: error: argument --porownaj: expected 2 arguments"), std::string::npos)
        << outcome.err;
    // run() names this report with --out, so its absence shows that the program stopped before
    // producing anything.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "raport.html"));
}

}  // namespace
}  // namespace veltrona
