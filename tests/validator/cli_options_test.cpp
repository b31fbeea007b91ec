// The terminal program with control files, tolerance and the report destination.
#include "support/files.h"
#include "support/process.h"

#include <gtest/gtest.h>

namespace veltrona {
namespace {

using testing::TempFolder;

// Starts the terminal program on one valid file and varies the extra options: control files,
// tolerance and report destination. The fixture prepares the schema and XML paths, and run() puts
// the common arguments in front of those a test adds. Since the XML itself is valid, a status
// other than 0 has to come from the added options. The tests then look at the output, the error
// stream and the files left in the temporary folder.
class TerminalControlInputs : public ::testing::Test {
protected:
    TempFolder folder;
    std::string schema = testing::official_schema().string();
    // Members are initialized in the order they are declared, so `folder` must stay above this
    // line, which writes into it.
    std::string xml = folder.write("poprawny.xml", testing::valid_sample()).string();

    testing::ProcessOutcome run(const std::vector<std::string>& extra) {
        std::vector<std::string> arguments = {"--xsd", schema, "--xml", xml, "--show-issues", "0"};
        // The additions go last so that they can override the common arguments: a test that passes
        // "--show-issues", "50" gets its finding lines in spite of the 0 above.
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return testing::run_process(VELTRONA_BINARY, arguments, folder.path().string(),
                                    {{"LOCALAPPDATA", (folder.path() / "appdata").string()}});
    }
};

TEST_F(TerminalControlInputs, UnusableControlInputsEndWithOneLineAndStatusTwo) {
    // \xb9 can only continue a UTF-8 character, not begin one, so the file cannot be decoded as
    // UTF-8.
    auto not_utf8 = folder.write("mapa_cp1250.csv", "konto;znacznik_pd\n401;PD1 \xb9\xea\n").string();
    // 2 << 20 is 2,097,152, so a single cell holds over two million characters. It stands in row
    // 2, counting the header as row 1.
    auto huge_cell = folder.write("mapa_duza.csv", "konto;znacznik_pd\n401;" + std::string(2 << 20, 'X') + "\n").string();
    auto missing = (folder.path() / "brak.csv").string();
    struct Case {
        std::vector<std::string> arguments;
        std::string fragment;
    };
    // 100.01 lies just past the upper bound of 100. "0,5" is within the range but uses a decimal
    // comma, which this option refuses although the amounts in the control CSV files may have one.
    const Case cases[] = {
        {{"--tolerance", "100.01"}, "BLAD PARAMETROW KONTROLI: Tolerancja musi byc liczba od 0 do 100 PLN.\n"},
        {{"--tolerance", "0,5"}, "BLAD PARAMETROW KONTROLI: Tolerancja musi byc liczba od 0 do 100 PLN.\n"},
        {{"--pd-map", missing}, "BLAD PARAMETROW KONTROLI: [Errno 2] No such file or directory: '" + missing + "'\n"},
        {{"--pd-map", not_utf8}, "BLAD PARAMETROW KONTROLI: Plik kontrolny nie jest tekstem UTF-8: mapa_cp1250.csv"},
        {{"--pd-map", huge_cell}, "BLAD PARAMETROW KONTROLI: Za dluga komorka w mapa_duza.csv, wiersz 2"},
        {{"--rpd-expected", folder.write("rpd.csv", "pole;kwota\nK_9;1\n").string()},
         "BLAD PARAMETROW KONTROLI: Nieobslugiwane pole RPD 'K_9' w wierszu 2.\n"},
    };
    for (const auto& c : cases) {
        auto outcome = run(c.arguments);
        EXPECT_EQ(outcome.status, 2) << c.fragment;
        EXPECT_TRUE(outcome.out.empty()) << outcome.out;  // nothing was validated
        EXPECT_TRUE(outcome.err.starts_with(c.fragment)) << outcome.err;
        // One newline means one line: the message must come without usage text or further details
        // after it.
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    }
    // The default report folder must not even be created when the run is refused.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "raporty_JPK_KR_PD"));
}

TEST_F(TerminalControlInputs, ControlFilesProduceTheirFindingsAndToleranceSilencesSmallDifferences) {
    auto map = folder.write("mapa.csv", "konto;znacznik_pd\n402;PD1\n").string();
    // The amount has a space between thousands and a decimal comma, and must be read as 14000.01;
    // the file below writes its amount without the space.
    auto near = folder.write("rpd_bliskie.csv", "pole;kwota\nK_1;14 000,01\n").string();
    auto far = folder.write("rpd_dalekie.csv", "pole;kwota\nK_1;14000,02\n").string();
    const std::string mark_line = "[OSTRZEŻENIE] linia 167: Konto 402: S_12_3=PD4, a mapa kontrolna wskazuje PD1.";
    const std::string near_line = "K_1: w XML=14000.00; w kontrolnym CSV=14000.01; roznica=-0.01.";
    const std::string far_line = "K_1: w XML=14000.00; w kontrolnym CSV=14000.02; roznica=-0.02.";

    // No tolerance is given, and a difference of 0.01 is reported.
    auto strict = run({"--pd-map", map, "--rpd-expected", near, "--show-issues", "50"});
    EXPECT_EQ(strict.status, 0) << strict.err;  // warnings only
    EXPECT_NE(strict.out.find(mark_line), std::string::npos) << strict.out;
    EXPECT_NE(strict.out.find(near_line), std::string::npos) << strict.out;

    // The tolerance includes its own value: a difference of 0.01 at tolerance 0.01 is silent,
    // while 0.02 in the next run is still reported.
    auto tolerant = run({"--rpd-expected", near, "--tolerance", "0.01", "--show-issues", "50"});
    EXPECT_EQ(tolerant.out.find("K_1: w XML="), std::string::npos) << tolerant.out;
    auto still_reported = run({"--rpd-expected", far, "--tolerance", "0.01", "--show-issues", "50"});
    EXPECT_NE(still_reported.out.find(far_line), std::string::npos) << still_reported.out;
}

TEST_F(TerminalControlInputs, ReportGoesToTheDefaultFolderOrToOut) {
    auto outcome = run({});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The fixed text before the path; what follows it is the path and a final newline.
    const std::string heading = "OK            poprawny.xml  |  XSD=True  bledy=0 ostrzezenia=0\nRaport HTML:\n  ";
    ASSERT_TRUE(outcome.out.starts_with(heading)) << outcome.out;
    // The extra 1 leaves out the final newline, which would otherwise become part of the file
    // name.
    std::filesystem::path report = outcome.out.substr(heading.size(), outcome.out.size() - heading.size() - 1);
    EXPECT_EQ(report.parent_path(), folder.path() / "raporty_JPK_KR_PD");
    EXPECT_TRUE(std::filesystem::is_regular_file(report));

    // The folder "wyniki" does not exist yet, so the program has to create it. The name also holds
    // a space and a non-ASCII letter, which must survive from the argument to the file system and
    // the printed notice.
    auto named = folder.path() / "wyniki" / "mój raport.html";
    auto second = run({"--out", named.string()});
    EXPECT_EQ(second.status, 0);
    EXPECT_NE(second.out.find("Raport HTML:\n  " + named.string() + "\n"), std::string::npos) << second.out;
    EXPECT_TRUE(std::filesystem::is_regular_file(named));
}

TEST_F(TerminalControlInputs, ReportThatCannotBeWrittenEndsWithStatusOne) {
    // A regular file stands where the report's parent folder would have to be, so the path cannot
    // be created whichever user runs the test.
    auto blocker = folder.write("plik_zamiast_folderu", "x");
    auto outcome = run({"--out", (blocker / "raport.html").string()});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_FALSE(outcome.err.empty());
    EXPECT_NE(outcome.out.find("poprawny.xml"), std::string::npos);  // files were validated first
}

}  // namespace
}  // namespace veltrona
