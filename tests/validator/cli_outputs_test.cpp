// Where the terminal program's results go: a link is written where it leads and stays a link,
// a device or a pipe gets the document as a stream, an input file or anything else that is
// not a regular file is refused before the run, a failing output is said and ends the run
// with status 1 while the other output is still written, and finished files have the mode
// the umask gives and no temporary mark. Everything that touches a device runs as the
// ordinary user "nobody" (setpriv), so the real /dev is never at stake.
#include "outputs/json_result.h"
#include "support/files.h"
#include "support/ordinary_user.h"
#include "support/hostile_inputs_table.h"
#include "support/process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace veltrona {
namespace {

namespace fs = std::filesystem;

// A result that cannot be written ends the run as an error in a file does.
constexpr int OUTPUT_FAILED = 1;

// Returns the words to put in front of a command so that it runs as user and group 65534. Without
// root there is nothing to add, since the test is then already run by an ordinary user. Clearing
// the supplementary groups matters because the child would otherwise keep the group rights of
// root.
std::vector<std::string> as_ordinary_user() {
    if (::geteuid() != 0) return {};
    return {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
}

// symlink_status looks at the link itself, so this is true even for a link that leads nowhere and
// false when nothing has that name.
bool is_link(const fs::path& path) { return fs::is_symlink(fs::symlink_status(path)); }

// A folder every user may write in, with the valid sample, as the runs below need it.
class Outputs : public ::testing::Test {
protected:
    testing::TempFolder folder;
    fs::path valid;

    // Runs before each test. A skip here also keeps the test's body from running.
    void SetUp() override {
        if (::geteuid() == 0 && !testing::ordinary_user_reaches_the_program())
            GTEST_SKIP() << "the checkout is closed to other users, so the runs as \"nobody\" cannot start the program";
        // The program may run as another user than the one who made the folder, and it has to
        // create its outputs here.
        fs::permissions(folder.path(), fs::perms::all);
        valid = folder.write("poprawny.xml", testing::valid_sample());
        // Mode 0644: the program can read the sample, but when the test runs as root, "nobody"
        // cannot write to it.
        fs::permissions(valid, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                   fs::perms::others_read);
    }

    // The mode is set in a second step because the one given at creation is reduced by the umask;
    // fs::permissions sets it exactly.
    fs::path make_folder(const std::string& name, fs::perms perms = fs::perms::all) const {
        const fs::path path = folder.path() / name;
        fs::create_directories(path);
        fs::permissions(path, perms);
        return path;
    }

    // Runs the program in the folder: `shell` (a fixed script, the program and its arguments
    // as "$@") through bash when not empty, all as an ordinary user.
    testing::ProcessOutcome run(std::vector<std::string> arguments, const std::string& shell = {}) const {
        // The command grows from the outside in: setpriv, then bash with its script, then the
        // program, then its arguments. Each layer starts the one that follows it.
        std::vector<std::string> command = as_ordinary_user();
        if (!shell.empty()) {
            // After "-c script" bash takes the next word as $0. The word "veltrona" fills that
            // place, so "$@" begins with the program's path and loses nothing.
            for (const std::string& word : {std::string("/bin/bash"), std::string("-c"), shell, std::string("veltrona")})
                command.push_back(word);
        }
        command.push_back(VELTRONA_BINARY);
        // Every run validates the sample, so a test passes only what it adds. An --xml among its
        // own arguments adds a second input and does not replace this one.
        for (const std::string& word : {std::string("--xsd"), testing::official_schema().string(),
                                        std::string("--xml"), valid.string()})
            command.push_back(word);
        command.insert(command.end(), arguments.begin(), arguments.end());
        // run_process takes the program apart from its arguments. The name is copied before the
        // erase, which shifts the remaining words forward.
        const std::string program = command.front();
        command.erase(command.begin());
        return testing::run_process(program, command, folder.path().string(),
                                    {{"LOCALAPPDATA", (folder.path() / "appdata").string()}});
    }
};

// True only for a complete JSON document with one file whose status is "OK". Parsing with
// exceptions switched off gives a discarded value for bad text, and that has to be tested before
// any field is read.
bool is_json_result(const std::string& text) {
    auto document = nlohmann::json::parse(text, nullptr, false);
    // When "files" is missing, operator[] on this non-const document inserts null, whose size is
    // 0, so the answer is false and the index [0] after it is never reached.
    return !document.is_discarded() && document.value("format_version", 0) == outputs::JSON_RESULT_FORMAT_VERSION && document["files"].size() == 1 &&
           document["files"][0].value("status", "") == "OK";
}

// Cuts the JSON out of output that also holds the program's ordinary lines. It runs from the first
// '{' to the last "]}" with its line break, those three characters included: with the brace at 2
// and "]}" at 12 it takes 12 + 3 - 2 = 13 characters. It returns an empty text when either end is
// missing.
std::string json_part(const std::string& text) {
    const auto start = text.find('{');
    const auto end = text.rfind("]}\n");
    return start == std::string::npos || end == std::string::npos ? "" : text.substr(start, end + 3 - start);
}

TEST_F(Outputs, LinksAreWrittenWhereTheyLeadDevicesAndPipesAsStreams) {
    const fs::path data = make_folder("dane");
    // Old content in both targets lets the checks below tell a file that was rewritten from one
    // that was left alone.
    testing::write_text(data / "wynik.json", "stary");
    testing::write_text(data / "raport.html", "stary");
    fs::create_symlink("dane/wynik.json", folder.path() / "wynik.json");
    fs::create_symlink("dane/raport.html", folder.path() / "raport.html");
    const fs::path pipe = folder.path() / "potok";
    // mkfifo's mode is reduced by the umask, so chmod sets it again; otherwise the user "nobody"
    // could be refused when opening the pipe for writing.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    ::chmod(pipe.c_str(), 0666);

    std::string seen;
    // Adds one piece to `seen` for each run, so the calls must stay in the order of the documented
    // outcome.
    auto note = [&](const std::string& label, const testing::ProcessOutcome& outcome, const std::string& what) {
        seen += std::string(seen.empty() ? "" : "; ") + label + ": exit status " + std::to_string(outcome.status) +
                ", " + what;
    };

    auto linked_json = run({"--json", "wynik.json", "--out", "raporty"});
    EXPECT_EQ(linked_json.status, 0) << linked_json.err;
    // Both halves are needed. Renaming a finished file over the link would produce good JSON too,
    // but it would replace the link and leave the old text in the file behind it.
    const bool json_written = is_link(folder.path() / "wynik.json") && is_json_result(testing::read_text(data / "wynik.json"));
    EXPECT_TRUE(json_written);
    note("--json link", linked_json, json_written ? "the link stays, the file it leads to holds the JSON" : "the link is gone");

    auto linked_report = run({"--out", "raport.html"});
    EXPECT_EQ(linked_report.status, 0) << linked_report.err;
    const bool report_written = is_link(folder.path() / "raport.html") &&
                                testing::read_text(data / "raport.html").find("poprawny.xml") != std::string::npos;
    EXPECT_TRUE(report_written);
    note("--out link", linked_report,
         report_written ? "the link stays, the file it leads to holds the report" : "the link is gone");

    auto null_device = run({"--json", "/dev/null", "--out", "raporty"});
    EXPECT_EQ(null_device.status, 0) << null_device.err;
    // Writing to a device must not bring a warning either.
    EXPECT_EQ(null_device.err, "");
    note("--json /dev/null", null_device, std::string("error stream ") + (null_device.err.empty() ? "empty" : "not empty"));

    // Standard output a pipe, as in `veltrona ... --json /dev/stdout | jq`.
    auto standard_out = run({"--json", "/dev/stdout", "--out", "raporty"}, "set -o pipefail; \"$@\" | cat");
    // pipefail makes the pipeline return the program's status when the program fails; otherwise
    // the success of cat would hide it.
    EXPECT_EQ(standard_out.status, 0) << standard_out.err;
    // The pipe carries the summary lines as well as the JSON, so the document has to be cut out
    // first.
    const bool in_pipe = is_json_result(json_part(standard_out.out));
    EXPECT_TRUE(in_pipe) << standard_out.out;
    note("--json /dev/stdout into a pipe", standard_out, in_pipe ? "the JSON in the pipe" : "no JSON in the pipe");

    // A reader on the FIFO; the test's own descriptor keeps it from waiting for a writer.
    const int keeper = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC);
    // Checked before the thread starts: leaving the test while a thread is still joinable would
    // end the whole process.
    ASSERT_GE(keeper, 0);
    // Filled by the reader thread and looked at only after join, so it needs no lock.
    std::string from_pipe;
    std::thread reader([&] {
        const int fd = ::open(pipe.c_str(), O_RDONLY | O_CLOEXEC);
        char buffer[65536];
        // read returns 0 only when no writer has the pipe open, and the keeper counts as one. It
        // is therefore closed after the run and before join; if it stayed open, join would wait
        // forever.
        for (ssize_t got; fd >= 0 && (got = ::read(fd, buffer, sizeof buffer)) > 0;) from_pipe.append(buffer, got);
        if (fd >= 0) ::close(fd);
    });
    auto fifo = run({"--json", "potok", "--out", "raporty"});
    ::close(keeper);
    reader.join();
    EXPECT_EQ(fifo.status, 0) << fifo.err;
    struct stat status {};
    // lstat does not follow links, so this shows that the pipe itself is still there and was not
    // replaced by a regular file.
    const bool still_fifo = ::lstat(pipe.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
    EXPECT_TRUE(still_fifo);
    EXPECT_TRUE(is_json_result(from_pipe)) << from_pipe;
    note("--json FIFO", fifo,
         std::string(still_fifo ? "still a FIFO" : "replaced") + ", " +
             (is_json_result(from_pipe) ? "its reader got the JSON" : "its reader got no JSON"));
    EXPECT_EQ(testing::documented_outcome("OUT-LINKS-DEVICES-PIPES"), seen) << "outcome: " << seen;
}

TEST_F(Outputs, InputsAndTargetsThatAreNoFileOrStreamAreRefusedBeforeTheRun) {
    const std::string sample = testing::valid_sample();
    fs::create_symlink("poprawny.xml", folder.path() / "link.json");
    // Nothing called "brak" exists here, so the link leads nowhere.
    fs::create_symlink("brak/nic.json", folder.path() / "donikad.json");
    make_folder("katalog");
    make_folder("katalog.html");
    // A valid input whose name ends in .html, so the same path can be given to both --xml and
    // --out.
    const fs::path named_html = folder.write("ksiega.html", sample);
    fs::permissions(named_html, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);

    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = (folder.path() / "gniazdo").string();
    // sun_path is a short array of fixed size. The length must be strictly smaller to leave room
    // for the terminating zero that strcpy writes.
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socket_path.c_str());
    // Binding is what creates the socket's node in the folder; nobody has to listen on it for the
    // test.
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A node of a block device in the test's folder (root may make one); never opened.
    const bool block_device = ::mknod((folder.path() / "blok").c_str(), S_IFBLK | 0666, makedev(7, 200)) == 0;

    struct Case {
        std::string label;
        std::vector<std::string> arguments;
        std::string err;
    };
    // Each message repeats the path as it was typed, while the decision depends on what the path
    // leads to: link.json counts as the input, and ./raport.html is recognised as the same place
    // as raport.html.
    std::vector<Case> cases = {
        {"--json the input", {"--json", "poprawny.xml"},
         "Nie można zapisać wyniku JSON w „poprawny.xml”: to jeden ze sprawdzanych plików.\n"},
        {"--json a link to the input", {"--json", "link.json"},
         "Nie można zapisać wyniku JSON w „link.json”: to jeden ze sprawdzanych plików.\n"},
        {"--out an input named .html", {"--xml", "ksiega.html", "--out", "ksiega.html"},
         "Nie można zapisać raportu HTML w „ksiega.html”: to jeden ze sprawdzanych plików.\n"},
        {"--json a folder", {"--json", "katalog"}, "Nie można zapisać wyniku JSON w „katalog”: to folder.\n"},
        {"--out a folder named .html", {"--out", "katalog.html"},
         "Nie można zapisać raportu HTML w „katalog.html”: to folder.\n"},
        {"--json a link that leads nowhere", {"--json", "donikad.json"},
         "Nie można zapisać wyniku JSON w „donikad.json”: to dowiązanie do nieistniejącego pliku.\n"},
        {"--json the report of --out", {"--out", "raport.html", "--json", "./raport.html"},
         "Nie można zapisać wyniku JSON w „./raport.html”: tam zapisywany jest raport HTML.\n"},
        {"--json a socket", {"--json", "gniazdo"},
         "Nie można zapisać wyniku JSON w „gniazdo”: to nie jest zwykły plik, urządzenie znakowe ani potok.\n"},
    };
    // Making a device node normally takes root's rights, so this case is left out where mknod
    // failed.
    if (block_device)
        cases.push_back({"--json a block device", {"--json", "blok"},
                         "Nie można zapisać wyniku JSON w „blok”: to nie jest zwykły plik, urządzenie znakowe ani "
                         "potok.\n"});
    std::string seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto outcome = run(c.arguments);
        // Status 2 marks a refused command line, unlike OUTPUT_FAILED, which a run gets when
        // writing fails.
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(outcome.out, "");  // no file validated
        EXPECT_FALSE(fs::exists(folder.path() / "raporty_JPK_KR_PD"));
        seen += std::string(seen.empty() ? "" : "; ") + c.label + ": exit status " + std::to_string(outcome.status) +
                (outcome.out.empty() ? ", nothing validated" : ", validated");
    }
    ::close(server);
    // Both inputs must keep every byte, since a refusal that came after opening the target for
    // writing could already have emptied it.
    EXPECT_EQ(testing::read_text(valid), sample);
    EXPECT_EQ(testing::read_text(named_html), sample);
    EXPECT_TRUE(is_link(folder.path() / "link.json"));
    EXPECT_TRUE(fs::is_directory(folder.path() / "katalog.html"));
    // Closing the server's descriptor does not remove the node, so the socket must still be there
    // unless the program replaced it.
    struct stat status {};
    EXPECT_TRUE(::lstat((folder.path() / "gniazdo").c_str(), &status) == 0 && S_ISSOCK(status.st_mode));
    EXPECT_EQ(testing::documented_outcome("OUT-REFUSED-TARGETS"),
              seen + (block_device ? "" : " (no block device: mknod refused)"))
        << "outcome: " << seen;
}

TEST_F(Outputs, JsonOnAFullOrClosedStandardOutputIsSaidAndEndsTheRunWithStatusOne) {
    struct Case {
        std::string label;
        std::string shell;
        std::string failure;
    };
    // /dev/full can be opened, but writing to it fails with "no space left"; ">&-" starts the
    // program without descriptor 1. One failure thus comes from a full target, the other from a
    // missing one. exec replaces bash, so the status is the program's own.
    const Case cases[] = {
        {"standard output /dev/full", "exec \"$@\" >/dev/full",
         "Nie udało się zapisać wyniku JSON na standardowe wyjście: [Errno 28] No space left on device.\n"},
        {"standard output closed", "exec \"$@\" >&-",
         "Nie udało się zapisać wyniku JSON na standardowe wyjście: [Errno 9] Bad file descriptor.\n"},
    };
    std::string seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto outcome = run({"--json", "-", "--out", "raporty"}, c.shell);
        EXPECT_EQ(outcome.status, OUTPUT_FAILED);
        // Other text may come before the message, but the failure must be the last thing said.
        EXPECT_TRUE(outcome.err.ends_with(c.failure)) << outcome.err;
        seen += std::string(seen.empty() ? "" : "; ") + c.label + ": exit status " + std::to_string(outcome.status) +
                (outcome.err.ends_with(c.failure) ? ", the failure said last" : ", no failure said");
    }
    EXPECT_EQ(testing::documented_outcome("OUT-JSON-STDOUT-FULL-OR-CLOSED"), seen) << "outcome: " << seen;
}

TEST_F(Outputs, AnOutputThatCannotBeWrittenLeavesTheOtherOneWhole) {
    // Nobody may write in it; root too, as the runs are made by "nobody".
    make_folder("zamkniety", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    // Without root the program would run as the folder's owner, who may write in it, so nothing
    // would fail.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";

    // The report fails while the JSON goes to standard output. The whole output is parsed here
    // without json_part, so with "--json -" no other line may be mixed into it.
    auto report_fails = run({"--json", "-", "--out", "zamkniety/raport.html"});
    EXPECT_EQ(report_fails.status, OUTPUT_FAILED);
    EXPECT_TRUE(is_json_result(report_fails.out)) << report_fails.out;
    const std::string report_failure = "Nie udało się zapisać raportu HTML: [Errno 13] Permission denied";
    // Counts every place where the message occurs by searching again from one character further
    // on. The failure must be said exactly once, neither lost nor repeated.
    std::size_t said = 0;
    for (auto at = report_fails.err.find(report_failure); at != std::string::npos;
         at = report_fails.err.find(report_failure, at + 1))
        ++said;
    EXPECT_EQ(said, 1u) << report_fails.err;

    // Now the other way round: the JSON file cannot be created and the report must still be
    // written.
    auto json_fails = run({"--json", "zamkniety/wynik.json", "--out", "raport.html"});
    EXPECT_EQ(json_fails.status, OUTPUT_FAILED);
    EXPECT_NE(json_fails.err.find("Nie udało się zapisać wyniku JSON: [Errno 13] Permission denied"), std::string::npos)
        << json_fails.err;
    const bool report_written = testing::read_text(folder.path() / "raport.html").find("poprawny.xml") != std::string::npos;
    EXPECT_TRUE(report_written);

    const std::string seen = "report refused: exit status " + std::to_string(report_fails.status) + ", " +
                             (is_json_result(report_fails.out) ? "the whole JSON" : "no JSON") +
                             " on standard output, the failure said " + std::to_string(said) +
                             " time(s); JSON refused: exit status " + std::to_string(json_fails.status) + ", " +
                             (report_written ? "the report written" : "no report");
    EXPECT_EQ(testing::documented_outcome("OUT-ONE-OUTPUT-UNWRITABLE"), seen) << "outcome: " << seen;
}

TEST_F(Outputs, FinishedFilesHaveTheModeOfTheUmaskAndNoTemporaryMark) {
    struct Case {
        std::string umask;
        mode_t mode;
    };
    // A new file gets 0666 without the bits of the umask: 027 leaves 0640, 002 leaves 0664 and 077
    // leaves 0600.
    const Case cases[] = {{"027", 0640}, {"002", 0664}, {"077", 0600}};
    // Without user extended attributes here no file is ever marked, and the test proves nothing.
    const fs::path probe = folder.write("proba", "");
    if (::setxattr(probe.c_str(), "user.veltrona.temporary", "1", 1, 0) != 0)
        GTEST_SKIP() << "no user extended attributes in " << folder.path();
    std::string seen;
    for (const Case& c : cases) {
        SCOPED_TRACE("umask " + c.umask);
        // Each umask gets names of its own, so every run creates new files and cannot meet the
        // mode of an earlier one.
        const fs::path report = folder.path() / ("raport_" + c.umask + ".html");
        const fs::path json = folder.path() / ("wynik_" + c.umask + ".json");
        // The umask is set in the shell and passed on through exec, so the test's own umask does
        // not change.
        auto outcome = run({"--out", report.string(), "--json", json.string()}, "umask " + c.umask + "; exec \"$@\"");
        // ASSERT, because after a failed run the files examined below may not exist.
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        for (const fs::path& file : {report, json}) {
            struct stat status {};
            ASSERT_EQ(::stat(file.c_str(), &status), 0);
            // The mask drops the bits for the file type and keeps the permission bits together
            // with set-user-ID, set-group-ID and sticky.
            EXPECT_EQ(status.st_mode & 07777, c.mode) << file;
            char value[8];
            // getxattr returns the length of the value, so even an empty mark gives 0 and counts
            // as marked; -1 means that it could not be read, as when there is none.
            const bool marked = ::getxattr(file.c_str(), "user.veltrona.temporary", value, sizeof value) >= 0;
            EXPECT_FALSE(marked) << file;
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", status.st_mode & 07777);
            // The first piece reads "umask 027, report 0640 unmarked", followed by the same for
            // the JSON file.
            seen += std::string(seen.empty() ? "" : "; ") + "umask " + c.umask + ", " +
                    (file == report ? "report " : "JSON ") + mode + (marked ? " marked" : " unmarked");
        }
    }
    EXPECT_EQ(testing::documented_outcome("OUT-FINISHED-MODE-AND-MARK"), seen) << "outcome: " << seen;
}

}  // namespace
}  // namespace veltrona
