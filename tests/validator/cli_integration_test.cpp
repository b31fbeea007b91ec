// Runs the real terminal program on small fixtures.
#include "support/files.h"
#include "support/hostile_inputs_table.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <regex>

namespace veltrona {
namespace {

using testing::ProcessOutcome;
using testing::TempFolder;

// Starts the built terminal program as a child process and compares its exit status and printed
// text with fixed expectations. The fixture gives each test a folder of its own: input files are
// written there first, then run() starts the program with that folder as its working directory, so
// relative arguments such as "pliki" resolve inside it. In these cases status 0 means that every
// file passed, 1 that some file has an error, and 2 that the schema check was skipped, the schema
// did not compile or the command line was refused. Most tests compare whole output lines, so a
// changed word or space in the program's text fails them.
class TerminalProgram : public ::testing::Test {
protected:
    TempFolder folder;
    std::string schema = testing::official_schema().string();

    // What the program printed; the report's lines are split off `out` into `report`.
    struct Run : ProcessOutcome {
        // Stays empty when the program printed no "Raport HTML:" heading.
        std::string report;
    };

    // The environment is taken by value because an entry is added to it. emplace does not replace
    // an existing key, so a LOCALAPPDATA given by the caller wins over the default one.
    Run run(std::vector<std::string> arguments, std::map<std::string, std::string> environment = {}) {
        // Keep the per-user folder inside the test's own folder.
        environment.emplace("LOCALAPPDATA", (folder.path() / "appdata").string());
        // Aggregate initialisation: the first value fills the ProcessOutcome base, the empty
        // string fills `report`.
        Run outcome{testing::run_process(VELTRONA_BINARY, arguments, folder.path().string(), environment), ""};
        // Everything from the heading to the end moves to `report`, so tests can compare `out`
        // exactly without knowing the report's lines. The copy has to come before the erase, which
        // destroys that text.
        if (auto at = outcome.out.find("Raport HTML:\n"); at != std::string::npos) {
            outcome.report = outcome.out.substr(at);
            outcome.out.erase(at);
        }
        return outcome;
    }
    // Returns the full path, while the expected lines show only the file name. The name may
    // contain a subfolder, as in "A/zepsuty_a.xml".
    std::string sample(const std::string& name, const std::string& content) {
        return folder.write(name, content).string();
    }
    std::string valid(const std::string& name = "poprawny.xml") { return sample(name, testing::valid_sample()); }
};

// In the expected lines XSD=True means the schema check passed, False that the file failed, and
// None that no check took place, either because the file is missing or because of --without-xsd.
// With --show-issues 0 only the summary line remains, which keeps those cases independent of the
// wording of findings.
TEST_F(TerminalProgram, EachSituationGivesItsLineAndStatus) {
    struct Case {
        std::string label;
        std::vector<std::string> arguments;
        int status;
        std::string out;
    };
    std::string ok = valid();
    // The root element is never closed, so the parser fails before any schema rule can apply.
    std::string broken = sample("zepsuty.xml", "<JPK>");
    // This file is well-formed; the DOCTYPE alone, even with nothing declared in it, must stop the
    // analysis.
    std::string dtd = sample("dtd.xml", "<!DOCTYPE JPK []><JPK/>");
    // Nine digits in place of ten keep the file well-formed but break the schema. It counts two
    // errors, and --show-issues 1 below lets just one of them be printed.
    std::string bad_nip = sample("nip.xml", testing::replace_once(testing::valid_sample(), "6772314807", "123456789"));
    // The schema is well-formed XML, but a top-level xs:element must have a name, so compiling it
    // fails. No file is validated then, hence the empty output expected with status 2.
    std::string bad_schema = sample("zly.xsd", "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:element/></xs:schema>");
    const Case cases[] = {
        {"valid", {"--xsd", schema, "--xml", ok}, 0, "OK            poprawny.xml  |  XSD=True  bledy=0 ostrzezenia=0\n"},
        {"missing file", {"--xsd", schema, "--xml", "brak.xml", "--show-issues", "0"}, 1,
         "BŁĄD          brak.xml  |  XSD=None  bledy=1 ostrzezenia=0\n"},
        {"not well-formed", {"--xsd", schema, "--xml", broken, "--show-issues", "0"}, 1,
         "BŁĄD          zepsuty.xml  |  XSD=False  bledy=1 ostrzezenia=0\n"},
        {"dtd", {"--xsd", schema, "--xml", dtd}, 1,
         "BŁĄD          dtd.xml  |  XSD=False  bledy=1 ostrzezenia=0\n"
         "    [BŁĄD] linia ?: Plik zawiera DTD; ze wzgledow bezpieczenstwa jego analiza zostala wstrzymana.\n"},
        {"invalid against xsd", {"--xsd", schema, "--xml", bad_nip, "--show-issues", "1"}, 1,
         "BŁĄD          nip.xml  |  XSD=False  bledy=2 ostrzezenia=0\n"
         "    [BŁĄD] linia 19: Pole Podmiot1 → IdentyfikatorPodmiotu → NIP (NIP podmiotu): nieprawidłowa wartość "
         "„123456789”. NIP ma 9 cyfr zamiast wymaganych 10.\n"},
        {"without xsd", {"--without-xsd", "--xml", ok, "--show-issues", "0"}, 2,
         "BEZ XSD       poprawny.xml  |  XSD=None  bledy=0 ostrzezenia=1\n"},
        {"schema does not compile", {"--xsd", bad_schema, "--xml", ok}, 2, ""},
    };
    // EXPECT lets the loop go on after a failure, so one run shows every case that is wrong; the
    // label tells which.
    for (const auto& c : cases) {
        auto outcome = run(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.label << "\n" << outcome.err;
        EXPECT_EQ(outcome.out, c.out) << c.label;
    }
}

// The valid file alone would end with status 2 because the schema check is skipped. The broken one
// raises a real error, and 1 must win although 2 is the larger number. Both lines count one
// warning, the one about the skipped check.
TEST_F(TerminalProgram, WithoutXsdAnErrorWinsOverStatusTwo) {
    auto broken = sample("zepsuty.xml", "<JPK>");
    auto outcome = run({"--without-xsd", "--xml", valid(), broken, "--show-issues", "0"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out,
              "BEZ XSD       poprawny.xml  |  XSD=None  bledy=0 ostrzezenia=1\n"
              "BŁĄD          zepsuty.xml  |  XSD=False  bledy=1 ostrzezenia=1\n");
}

TEST_F(TerminalProgram, ShowIssuesLimitsFindingLines) {
    // An empty root in the right namespace gives two findings without a schema, which is enough to
    // tell the limits apart.
    auto no_ctrl = sample("a.xml", "<JPK xmlns='http://jpk.mf.gov.pl/wzor/2024/09/04/09041/'/>");
    // Values beyond the range of a long mean all findings, or none when negative.
    for (auto [limit, expected_lines] :
         {std::pair{"0", 1}, std::pair{"1", 2}, std::pair{"8", 3}, std::pair{"-1", 2}, std::pair{" 1 ", 2},
          std::pair{"99999999999999999999", 3}, std::pair{"-99999999999999999999", 1}}) {
        auto outcome = run({"--without-xsd", "--xml", no_ctrl, "--show-issues", limit});
        // One summary line comes on top of the findings shown: limit 1 gives 1 + 1 = 2 lines, and
        // limit 8 gives 1 + 2 = 3 because there are only two findings. Limit -1 leaves one of the
        // two out, again 2 lines, and blanks around the number are accepted.
        EXPECT_EQ(std::count(outcome.out.begin(), outcome.out.end(), '\n'), expected_lines) << limit << outcome.out;
    }
    // Without --show-issues the default limit must still let the warning about the skipped schema
    // check through. The "?" stands where a finding has no line number.
    auto outcome = run({"--without-xsd", "--xml", no_ctrl});
    EXPECT_NE(outcome.out.find("    [OSTRZEŻENIE] linia ?: Nie wykonano kontroli zgodnosci z XSD."), std::string::npos);
}

TEST_F(TerminalProgram, UsageErrorsAndConflictsEndWithStatusTwo) {
    std::string ok = valid();
    std::string empty_folder = (folder.path() / "pusty").string();
    // The folder exists but holds only a .txt file, so it gets the message about missing input,
    // not the one about a missing folder. It has to exist before the note is written into it.
    std::filesystem::create_directory(empty_folder);
    folder.write("pusty/notatka.txt", "bez XML");
    struct Case {
        std::vector<std::string> arguments;
        std::string err;  // exact error stream, or a fragment when it starts with '~'
    };
    // A plain file given to --folder is reported like a folder that does not exist. The pair
    // --without-xsd --download-xsd names no input at all and still gets the conflict message, so
    // the conflict has to be found before missing input is.
    const Case cases[] = {
        {{"--folder", "nie-ma-takiego"}, "Nie znaleziono folderu: nie-ma-takiego\n"},
        {{"--folder", ok}, "Nie znaleziono folderu: " + ok + "\n"},
        {{"--folder", empty_folder}, "~Podaj plik --xml PLIK.xml albo --folder FOLDER lub uruchom bez argumentow (GUI).\n"},
        {{"--xml", ok, "--without-xsd", "--xsd", schema}, "Nie lacz --without-xsd z --xsd ani --download-xsd.\n"},
        {{"--without-xsd", "--download-xsd"}, "Nie lacz --without-xsd z --xsd ani --download-xsd.\n"},
        {{"--download-xsd", "--xsd", schema, "--xml", ok},
         "Opcja --download-xsd pobiera tylko domyslny schemat MF, bez --xsd.\n"},
        {{"--xml", ok, "--xsd", "brak.xsd"}, "BLAD SCHEMATU: Brak pliku XSD: brak.xsd\n"},
        {{"--xml", ok, "--show-issues", "dużo"}, "~error: argument --show-issues: invalid int value"},
        {{"--xml", ok, "--nieznana"}, "~error: unrecognized arguments: --nieznana"},
        {{"--xml"}, "~error: argument --xml: expected at least one argument"},
    };
    for (const auto& c : cases) {
        auto outcome = run(c.arguments);
        EXPECT_EQ(outcome.status, 2) << c.err;
        // Status 2 is also how a finished run without a schema ends; the empty standard output
        // shows that here no file was validated.
        EXPECT_TRUE(outcome.out.empty()) << outcome.out;
        // substr(1) drops the '~' mark. What surrounds the fragment in the error stream is not
        // compared.
        if (c.err.starts_with("~")) {
            EXPECT_NE(outcome.err.find(c.err.substr(1)), std::string::npos) << outcome.err;
        } else {
            EXPECT_EQ(outcome.err, c.err);
        }
    }
}

TEST_F(TerminalProgram, HelpPrintsEveryOptionAndEndsWithZero) {
    auto outcome = run({"--help"});
    EXPECT_EQ(outcome.status, 0);
    for (const char* text : {"Jeden lub wiele plikow XML JPK_KR_PD.", "Szukaj XML takze w podfolderach.",
                             "Lokalny plik schematu XSD (alternatywa dla schematu MF).",
                             "Tryb awaryjny: kontrole XML i ksiegowe bez weryfikacji XSD (kod wyjscia 2).",
                             "Liczba bledow pokazywanych w terminalu na plik.", "Uruchom okno graficzne."}) {
        // Each text must appear in one unbroken piece: a line wrap inside a description would make
        // find miss it.
        EXPECT_NE(outcome.out.find(text), std::string::npos) << text;
    }
}

TEST_F(TerminalProgram, FolderFilesAreCollectedSortedWithoutRepeats) {
    std::string text = testing::valid_sample();
    folder.write("pliki/b.xml", text);
    folder.write("pliki/a.xml", text);
    // The upper-case extension must be accepted too. The name also fixes the sort order: comparing
    // bytes would put "C" before "a", while the test expects a, b, C.
    folder.write("pliki/C.XML", text);
    folder.write("pliki/notatka.txt", "x");
    // Lies one level down, so only the run with --recursive may list it.
    folder.write("pliki/pod/d.xml", text);
    // The same file is named here by its full path and found again below through the relative
    // folder "pliki". Both spellings must count as one file, so a.xml gets one line.
    auto a = (folder.path() / "pliki" / "a.xml").string();
    auto outcome = run({"--xsd", schema, "--xml", a, "--folder", "pliki", "--show-issues", "0"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out,
              "OK            a.xml  |  XSD=True  bledy=0 ostrzezenia=0\n"
              "OK            b.xml  |  XSD=True  bledy=0 ostrzezenia=0\n"
              "OK            C.XML  |  XSD=True  bledy=0 ostrzezenia=0\n");
    auto recursive = run({"--xsd", schema, "--folder", "pliki", "--recursive", "--show-issues", "0"});
    EXPECT_NE(recursive.out.find("d.xml"), std::string::npos);
    // The three files of the folder plus pod/d.xml.
    EXPECT_EQ(std::count(recursive.out.begin(), recursive.out.end(), '\n'), 4);
}

// Files validated at once print and report exactly what one at a time does, in the same order.
TEST_F(TerminalProgram, FilesValidatedAtOnceGiveTheSameLinesAndReport) {
    const std::string text = testing::valid_sample();
    folder.write("pliki/a_poprawny.xml", text);
    folder.write("pliki/b_zepsuty.xml", "<JPK>");
    folder.write("pliki/c_nip.xml", testing::replace_once(text, "6772314807", "123456789"));
    folder.write("pliki/d_dtd.xml", "<!DOCTYPE JPK []><JPK/>");
    folder.write("pliki/e_bledy.xml", testing::read_text(std::filesystem::path(VELTRONA_SOURCE_DIR) / "examples/przyklad_z_bledami.xml"));
    // With the five files above this makes ten, more than the four jobs used below, and mixes
    // valid files with broken ones.
    for (int i = 0; i < 5; ++i) folder.write("pliki/f_poprawny_" + std::to_string(i) + ".xml", text);
    // The report without its time stamps (header and summary), which may differ between two runs.
    auto report_of = [&](const std::string& name) {
        // The first pattern removes the stamp up to and including the next '|', the second
        // everything up to "(czas lokalny)". Any other difference between two reports stays
        // visible.
        const std::string text = std::regex_replace(testing::read_text(folder.path() / name),
                                                    std::regex("Wygenerowano: [^|]*\\|"), "");
        return std::regex_replace(text, std::regex("Raport sporządzono [^(]*\\(czas lokalny\\)"), "");
    };
    // The run with one job is the reference. Each run writes to a report name of its own, so that
    // all three can be compared afterwards.
    auto one = run({"--xsd", schema, "--folder", "pliki", "--jobs", "1", "--out", "jeden.html"});
    auto many = run({"--xsd", schema, "--folder", "pliki", "--jobs", "4", "--out", "wiele.html"});
    auto by_default = run({"--xsd", schema, "--folder", "pliki", "--out", "domyslnie.html"});
    EXPECT_EQ(one.status, 1) << one.err;
    EXPECT_EQ(one.err, "");
    // A summary line holds one '|', so ten bars mean that each of the ten files was listed.
    EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '|'), 10);
    for (const auto* other : {&many, &by_default}) {
        EXPECT_EQ(other->status, one.status);
        // The report's lines, which could name different files, were already cut off by run().
        EXPECT_EQ(other->out, one.out);
        EXPECT_EQ(other->err, one.err);
    }
    const std::string report = report_of("jeden.html");
    // Finding the last file's name shows that the report is filled before the others are compared
    // with it.
    EXPECT_NE(report.find("f_poprawny_4.xml"), std::string::npos);
    EXPECT_EQ(report_of("wiele.html"), report);
    EXPECT_EQ(report_of("domyslnie.html"), report);
}

TEST_F(TerminalProgram, HostileFilesEndWithStatusOneQuickly) {
    // The garbage needs its explicit length of 10, three raw bytes and seven letters, because its
    // leading zero byte would otherwise end the string at once. In the next file 0xC3 opens a
    // two-byte UTF-8 sequence that 0x28 cannot continue. The entity in the last one points to a
    // local address.
    std::vector<std::string> files = {
        sample("pusty.xml", ""),
        sample("smieci.xml", std::string("\x00\xff\x13garbage", 10)),
        sample("zly utf8 ąę.xml", "<JPK>\xc3\x28</JPK>"),
        sample("uciety.xml", testing::valid_sample().substr(0, 500)),
        sample("encje.xml", "<!DOCTYPE JPK [<!ENTITY x SYSTEM 'http://127.0.0.1:9/'>]><JPK>&x;</JPK>"),
    };
    // A folder whose name ends in .xml, passed as if it were a file.
    std::filesystem::create_directory(folder.path() / "katalog.xml");
    files.push_back((folder.path() / "katalog.xml").string());
    // --xml stands last because it takes all the values that follow, so the paths can simply be
    // appended.
    std::vector<std::string> arguments = {"--xsd", schema, "--show-issues", "0", "--xml"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    auto outcome = run(arguments);
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    // Six inputs must give exactly six lines: no bad file may stop the run or go missing from it.
    // The cast avoids comparing a signed count with an unsigned size.
    EXPECT_EQ(std::count(outcome.out.begin(), outcome.out.end(), '\n'), static_cast<long>(files.size()));
    for (std::size_t start = 0; start < outcome.out.size();) {
        auto end = outcome.out.find('\n', start);
        std::string line = outcome.out.substr(start, end - start);
        EXPECT_TRUE(line.starts_with("BŁĄD          ")) << line;
        start = end + 1;
    }
}

// A file named by an earlier --xml, or found through an earlier --folder, is validated too:
// the options add up, so a bad file cannot hide behind a good one named later.
TEST_F(TerminalProgram, RepeatedXmlAndFolderOptionsValidateEveryFileNamed) {
    const std::string bad = sample("zepsuty.xml", "<JPK>");
    const std::string good = valid();
    std::filesystem::create_directories(folder.path() / "A");
    std::filesystem::create_directories(folder.path() / "B");
    sample("A/zepsuty_a.xml", "<JPK>");
    sample("B/poprawny_b.xml", testing::valid_sample());
    struct Case {
        std::string label;
        std::vector<std::string> arguments;
        std::string out;
    };
    // Every case contains one broken file, so status 1 holds for all of them. The last case
    // reaches the same file three times, once by --xml and twice by --folder, and expects a single
    // line.
    const Case cases[] = {
        {"--xml bad --xsd S --xml good", {"--xml", bad, "--xsd", schema, "--xml", good, "--show-issues", "0"},
         "BŁĄD          zepsuty.xml  |  XSD=False  bledy=1 ostrzezenia=0\n"
         "OK            poprawny.xml  |  XSD=True  bledy=0 ostrzezenia=0\n"},
        {"--folder A --folder B", {"--xsd", schema, "--folder", "A", "--folder", "B", "--show-issues", "0"},
         "BŁĄD          zepsuty_a.xml  |  XSD=False  bledy=1 ostrzezenia=0\n"
         "OK            poprawny_b.xml  |  XSD=True  bledy=0 ostrzezenia=0\n"},
        {"--xml A/f --folder A --folder A",
         {"--xsd", schema, "--xml", "A/zepsuty_a.xml", "--folder", "A", "--folder", "A", "--show-issues", "0"},
         "BŁĄD          zepsuty_a.xml  |  XSD=False  bledy=1 ostrzezenia=0\n"},
    };
    std::string seen;
    for (const Case& c : cases) {
        auto outcome = run(c.arguments);
        EXPECT_EQ(outcome.status, 1) << c.label << "\n" << outcome.err;
        EXPECT_EQ(outcome.out, c.out) << c.label;
        const auto lines = std::count(outcome.out.begin(), outcome.out.end(), '\n');
        // Builds one sentence from what was really observed, for example "--xml bad --xsd S --xml
        // good: exit status 1, 2 files validated", with "; " between the cases.
        seen += std::string(seen.empty() ? "" : "; ") + c.label + ": exit status " + std::to_string(outcome.status) +
                ", " + std::to_string(lines) + (lines == 1 ? " file" : " files") + " validated";
    }
    // The text must match the documented one exactly, so changing a label or the order of the
    // cases means changing the documentation with it.
    EXPECT_EQ(testing::documented_outcome("CLI-REPEATED-XML-FOLDER"), seen) << "outcome: " << seen;
}

}  // namespace
}  // namespace veltrona
