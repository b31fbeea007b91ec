// The real terminal program walking a folder tree: every folder that can be read is read,
// whatever the descriptor limit, and a folder that cannot be read is reported on the error
// stream and as a result of the run, whose exit status then cannot be 0.
#include "support/files.h"
#include "support/hostile_inputs_table.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace veltrona {
namespace {

namespace fs = std::filesystem;

// Pads with a zero, 3 becoming "03", so that names sorted as text keep the order of the numbers up
// to 99.
std::string two_digits(int number) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", number);
    return text;
}

// Blank lines are kept, but a final line end adds none: "a\n\nb\n" gives "a", "" and "b". A last
// line without a line end is kept too.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

std::string ok_line(const std::string& name) { return "OK            " + name + "  |  XSD=True  bledy=0 ostrzezenia=0"; }

// Each folder holds one file and the next folder, so plik_03.xml lies in
// drzewo/poziom_01/poziom_02. A walk that kept a descriptor open for every level would need 20 of
// them and run out at the limit of 12.
TEST(TerminalFolderWalk, DeepTreeIsReadWholeUnderALowDescriptorLimit) {
    constexpr int DEPTH = 20;
    testing::TempFolder folder;
    const std::string sample = testing::valid_sample();
    fs::path level = folder.path() / "drzewo";
    std::vector<std::string> expected;
    for (int depth = 1; depth <= DEPTH; ++depth) {
        const std::string name = "plik_" + two_digits(depth) + ".xml";
        fs::create_directories(level);
        testing::write_text(level / name, sample);
        // Collected from the top down, which is also the order the program must print the files
        // in.
        expected.push_back(ok_line(name));
        level /= "poziom_" + two_digits(depth);
    }

    // The shell lowers the limit for itself and then becomes the program through exec, so the
    // limit carries over and the exit status is the program's own. After -c and the script, the
    // first argument is $0, here the program's path, and the rest are "$@".
    auto outcome = testing::run_process(
        "/bin/sh",
        {"-c", "ulimit -n 12 && exec \"$0\" \"$@\"", VELTRONA_BINARY, "--folder", "drzewo", "--recursive", "--xsd",
         testing::official_schema().string(), "--show-issues", "0", "--out", "raport.html"},
        folder.path().string(), {{"LOCALAPPDATA", (folder.path() / "appdata").string()}});
    auto lines = lines_of(outcome.out);
    std::vector<std::string> validated;
    // Keeps only the summary lines of files; the line with the report's path has no such part.
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(validated),
                 [](const std::string& line) { return line.find("  |  XSD=") != std::string::npos; });
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    // Compares whole lines in order, so a file that is skipped, repeated or not valid shows up as
    // well as one out of place.
    EXPECT_EQ(validated, expected) << outcome.out;

    const std::string seen = "exit status " + std::to_string(outcome.status) + " under `ulimit -n 12`; " +
                             std::to_string(validated.size()) + " of " + std::to_string(DEPTH) + " files validated; " +
                             (outcome.err.empty() ? "nothing" : "something") + " on the error stream";
    EXPECT_EQ(testing::documented_outcome("CLI-FOLDER-DEEP-FD-12"), seen) << "outcome: " << seen;
}

// Programs started through this prefix cannot read a folder of mode 000: no prefix for an
// ordinary user; for root, setpriv without the capabilities that override permissions.
// No value when neither works here.
std::optional<std::vector<std::string>> unprivileged_prefix(const fs::path& closed) {
    std::error_code error;
    // With an error code the constructor does not throw. An error here means that the current user
    // is already shut out, so the program can be started directly.
    fs::directory_iterator probe(closed, error);
    if (error) return std::vector<std::string>{};
    const std::vector<std::string> setpriv = {"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search"};
    if (!fs::exists(setpriv[0])) return std::nullopt;
    auto check = testing::run_process(setpriv[0], {setpriv[1], "/bin/ls", closed.string()});
    // A failure alone proves nothing, since setpriv itself may fail to start the command. Only the
    // "Permission denied" message shows that the folder is closed to programs started this way.
    if (check.status == 0 || check.err.find("Permission denied") == std::string::npos) return std::nullopt;
    return setpriv;
}

// Two closed folders at different depths stand beside readable ones. The walk has to go on past
// them, validate a.xml and c.xml, and report each closed folder on the terminal, on the error
// stream and in the report.
TEST(TerminalFolderWalk, FolderThatCannotBeReadIsReportedAndTheWalkGoesOn) {
    testing::TempFolder folder;
    const std::string sample = testing::valid_sample();
    for (const char* name : {"pliki/a.xml", "pliki/zamkniety/b.xml", "pliki/zz/c.xml", "pliki/zz/zamkniety_glebiej/d.xml"})
        folder.write(name, sample);
    const fs::path closed = folder.path() / "pliki" / "zamkniety";
    const fs::path closed_deeper = folder.path() / "pliki" / "zz" / "zamkniety_glebiej";
    // Done after all the files are written, because nothing can be added to a folder of mode 000
    // without special rights.
    for (const auto& path : {closed, closed_deeper}) fs::permissions(path, fs::perms::none);
    auto prefix = unprivileged_prefix(closed);
    if (!prefix) GTEST_SKIP() << "no way here to run the program without reading rights over a closed folder";

    // The same sentence is expected in three places: as a line of its own on the error stream, in
    // the finding on the terminal, and, with its apostrophes escaped, in the HTML report.
    auto problem_of = [](const fs::path& path) {
        return "Nie mozna odczytac folderu: [Errno 13] Permission denied: '" + path.string() +
               "'; zawartych w nim plikow XML nie sprawdzono.";
    };
    // An unread folder appears like a checked file, under its last name only, with one error and
    // no line number.
    auto unread_lines = [&](const fs::path& path) {
        return std::vector<std::string>{"BŁĄD          " + path.filename().string() + "  |  XSD=None  bledy=1 ostrzezenia=0",
                                        "    [BŁĄD] linia ?: " + problem_of(path)};
    };
    // unread drives both the expected error stream and the number of findings looked for in the
    // report, so its order must be the order in which the program meets the folders.
    struct Case {
        std::string label;
        std::vector<std::string> arguments;
        int status;
        std::vector<std::string> out;  // lines, up to "Raport HTML:"
        std::vector<fs::path> unread;
    };
    // The readable files come first and the unread folders after them, although zamkniety comes
    // before zz in the tree.
    std::vector<std::string> tree_out = {ok_line("a.xml"), ok_line("c.xml")};
    for (const auto& path : {closed, closed_deeper}) {
        auto lines = unread_lines(path);
        tree_out.insert(tree_out.end(), lines.begin(), lines.end());
    }
    const Case cases[] = {
        {"tree", {"--folder", "pliki", "--recursive"}, 1, tree_out, {closed, closed_deeper}},
        {"closed folder named itself", {"--folder", "pliki/zamkniety"}, 1, unread_lines(closed), {closed}},
        {"without --recursive the closed subfolders are not entered", {"--folder", "pliki"}, 0, {ok_line("a.xml")}, {}},
    };
    std::string seen;
    for (const auto& c : cases) {
        const fs::path report = folder.path() / "raport.html";
        // Removes the previous case's report, so a run that writes none is not judged by an old
        // one.
        fs::remove(report);
        std::vector<std::string> arguments = c.arguments;
        for (const auto& extra : {std::string("--xsd"), testing::official_schema().string(), std::string("--out"),
                                  report.string(), std::string("--show-issues"), std::string("1")})
            arguments.push_back(extra);
        // Both insertions go to the front, so the later one ends up first: prefix, program,
        // arguments. The first word is then split off as the executable, be it setpriv or the
        // program.
        arguments.insert(arguments.begin(), VELTRONA_BINARY);
        arguments.insert(arguments.begin(), prefix->begin(), prefix->end());
        const std::string program = arguments.front();
        arguments.erase(arguments.begin());
        auto outcome = testing::run_process(program, arguments, folder.path().string(),
                                            {{"LOCALAPPDATA", (folder.path() / "appdata").string()}});

        std::string expected_err;
        for (const auto& path : c.unread) expected_err += problem_of(path) + "\n";
        auto lines = lines_of(outcome.out.substr(0, outcome.out.find("Raport HTML:")));
        EXPECT_EQ(outcome.status, c.status) << c.label << "\n" << outcome.err;
        EXPECT_EQ(outcome.err, expected_err) << c.label;
        EXPECT_EQ(lines, c.out) << c.label;

        // Each unread folder is a result of the report (one line of its own above) with its finding.
        const std::string html = fs::exists(report) ? testing::read_text(report) : std::string();
        // An unread folder prints two lines but is one result, so one line per folder is taken
        // off. For the whole tree that is 6 - 2 = 4: two files and two folders.
        EXPECT_NE(html.find("Sprawdzono plików: <strong>" + std::to_string(c.out.size() - c.unread.size()) + "</strong>"),
                  std::string::npos)
            << c.label;
        std::size_t reported = 0;
        for (const auto& path : c.unread) {
            std::string escaped = problem_of(path);
            // The search can resume at the same position because the replacement contains no
            // apostrophe.
            for (std::size_t at = escaped.find('\''); at != std::string::npos; at = escaped.find('\'', at))
                escaped.replace(at, 1, "&#x27;");
            // Anchored to the start of the description cell, so a copy of the message elsewhere in
            // the page does not count.
            reported += count_of(html, "<td class=\"issue-description\">" + escaped);
        }
        EXPECT_EQ(reported, c.unread.size()) << c.label;

        std::size_t files = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.starts_with("OK ");
        });
        if (!seen.empty()) seen += "; ";
        seen += c.label + ": exit status " + std::to_string(outcome.status) +
                ", files validated: " + std::to_string(files) +
                ", lines on the error stream: " + std::to_string(std::count(outcome.err.begin(), outcome.err.end(), '\n')) +
                ", folders reported as BŁĄD in the report: " + std::to_string(reported);
    }
    // Covers all three cases in one text, in table order, so adding or reordering cases changes
    // the documented outcome too.
    EXPECT_EQ(testing::documented_outcome("CLI-FOLDER-UNREADABLE"), seen) << "outcome: " << seen;
}

}  // namespace
}  // namespace veltrona
