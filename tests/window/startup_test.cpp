// The windowed program's start: the start-up log, a failure while the window is built,
// and the real programs without a display.
#include "window/window_fixture.h"

#include "support/process.h"
#include "validator/startup.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <thread>
#include <memory>
#include <regex>
#include <sstream>

namespace veltrona::testing {
namespace {

namespace fs = std::filesystem;
using platform::TclWords;

// A log that does not exist gives an empty list instead of an error, so callers check the size
// before they index. Blank lines inside the text count as lines, but the last line end adds no
// extra one.
std::vector<std::string> log_lines(const fs::path& log) {
    std::vector<std::string> lines;
    std::istringstream text(fs::exists(log) ? read_text(log) : "");
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

// run_app returns only after the window is gone, so a test can't act on the window from outside.
// These tests plant what they need beforehand through prepare_interpreter, which receives the
// interpreter before the window is completely built.
class StartUp : public WindowTest {
public:
    // The window closes itself shortly after it has been built.
    void close_soon() {
        // The timer fires only when Tk handles events. Without it a run with a window would wait
        // for a user and never return.
        services.prepare_interpreter = [this](platform::TkInterpreter& tk) {
            ++prepared;
            tk.call({"after", "300", "destroy ."});
        };
    }
    // How often the hook ran. A value of 1 shows that the run really got as far as an interpreter,
    // which the exit status alone would not.
    int prepared = 0;
};

TEST_F(StartUp, ANormalRunLogsStartAndStop) {
    close_soon();
    EXPECT_EQ(validator::run_app(true, services), 0);
    EXPECT_EQ(prepared, 1);
    // The path is spelled out here, while the second check asks log_file() for it, so both have to
    // lead to the same file.
    auto lines = log_lines(folder.path() / "appdata" / "Veltrona_Dane" / "startup.log");
    ASSERT_EQ(lines.size(), 2u);
    // The stamp ends with two spaces, and regex_match must cover the whole line, so any text after
    // the message fails the test.
    const std::string stamp = "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}  ";
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(stamp + "START app"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(stamp + "STOP app \\(normal close\\)"))) << lines[1];

    // A second run appends.
    EXPECT_EQ(validator::run_app(true, services), 0);
    // Two lines from each run: 2 + 2 = 4. A log started afresh would hold 2.
    EXPECT_EQ(log_lines(validator::log_file()).size(), 4u);
}

// Windows starts the program with the files dropped on its icon: they wait in the list, once each.
TEST_F(StartUp, FilesGivenToTheProgramWaitInTheList) {
    const fs::path first = folder.write("Księga główna 2026.xml", valid_sample());
    const fs::path second = folder.write("b.xml", valid_sample());
    std::vector<std::string> listed;
    services.prepare_interpreter = [&listed](platform::TkInterpreter& tk) {
        // The rows have to be read while the tree still exists, and after run_app returns it does
        // not. So the reading becomes a Tcl command that runs inside the program, and it stores
        // the names in a vector that outlives the run.
        tk.define("::test::capture", [&listed, &tk](const TclWords&) {
            const std::string tree = ".outer.panes.files.tree";
            for (const auto& row : platform::split_tcl_list(tk.call({tree, "children", ""})))
                listed.push_back(platform::split_tcl_list(tk.call({tree, "item", row, "-values"})).at(0));
            return std::string();
        });
        // One timer script does both steps in this order: after "destroy ." the tree could no
        // longer be asked.
        tk.call({"after", "300", "::test::capture; destroy ."});
    };
    // The first file is given twice. The list keeps two rows in the order of first appearance, and
    // the repeat adds nothing.
    EXPECT_EQ(validator::run_app(true, services, {first, second, first}), 0);
    EXPECT_EQ(listed, (std::vector<std::string>{"Księga główna 2026.xml", "b.xml"}));
}

TEST_F(StartUp, AFailureWhileBuildingIsLoggedShownAndEndsWithOne) {
    for (bool popup : {true, false}) {
        SCOPED_TRACE(popup);
        // Each pass has its own data folder, so lines[0] is the start of this run and not a line
        // left by the pass before.
        TempFolder appdata;
        ScopedEnvironment local("LOCALAPPDATA", appdata.path().string());
        // Shared, because the hook stays in services after this pass has ended, and a reference to
        // a local vector would then dangle.
        auto boxes = std::make_shared<std::vector<TclWords>>();
        // The toolkit loses its styling command: building the window fails for real.
        services.prepare_interpreter = [boxes](platform::TkInterpreter& tk) {
            // Renaming a Tcl command to the empty string deletes it, which is why the log later
            // reports an invalid command name.
            tk.call({"rename", "ttk::style", ""});
            tk.define("::tk_messageBox", [boxes](const TclWords& arguments) {
                boxes->push_back(arguments);
                return std::string("ok");
            });
        };
        std::ostringstream captured;
        // Error output is collected in a string. The old buffer has to go back before captured is
        // destroyed, or later writes to cerr would reach a dead object.
        auto* previous = std::cerr.rdbuf(captured.rdbuf());
        int status = validator::run_app(popup, services);
        std::cerr.rdbuf(previous);

        EXPECT_EQ(status, 1);
        auto log = appdata.path() / "Veltrona_Dane" / "startup.log";
        std::string text = read_text(log);
        auto lines = log_lines(log);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_THAT(lines[0], ::testing::EndsWith("  START app"));
        EXPECT_THAT(lines[1], ::testing::HasSubstr("  START/GUI ERROR: TclError: invalid command name \"ttk::style\""));
        EXPECT_THAT(text, ::testing::HasSubstr("\n\n"));  // the description ends with a line end
        EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("STOP app")));
        EXPECT_THAT(captured.str(), ::testing::HasSubstr("invalid command name \"ttk::style\""));
        if (popup) {
            ASSERT_EQ(boxes->size(), 1u);
            std::map<std::string, std::string> options;
            // Tk options arrive as a flat list of name and value, so the step is two: words 0 and
            // 1 make the first pair, 2 and 3 the next.
            for (std::size_t i = 0; i + 1 < (*boxes)[0].size(); i += 2) options[(*boxes)[0][i]] = (*boxes)[0][i + 1];
            EXPECT_EQ(options["-title"], "JPK_KR_PD - blad uruchomienia");
            EXPECT_EQ(options["-icon"], "error");
            EXPECT_EQ(options["-message"], "Program nie mogl sie uruchomic.\n\nSzczegoly zapisano tutaj:\n" + log.string() +
                                               "\n\nUruchom DIAGNOSTYKA_Windows.bat, jezeli problem sie powtarza.");
        } else {
            EXPECT_TRUE(boxes->empty());
        }
    }
}

TEST_F(StartUp, AnUnwritableLogFolderDoesNotStopTheWindow) {
    // An ordinary file stands where the data folder should be, so no folder can be made below it.
    // Unlike missing write permission, this also holds for a test run as root.
    fs::path blocker = folder.write("plik", "x");
    ScopedEnvironment local("LOCALAPPDATA", blocker.string());
    close_soon();
    EXPECT_EQ(validator::run_app(true, services), 0);
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(read_text(blocker), "x");
}

TEST_F(StartUp, WithoutADisplayTheProgramsFailCleanly) {
    // An empty DISPLAY leaves Tk without an X server to connect to, and LOCALAPPDATA sends the log
    // into the test's folder, where it is read back.
    const std::map<std::string, std::string> environment = {{"DISPLAY", ""}, {"LOCALAPPDATA", folder.path().string()}};
    auto windowed = run_process(VELTRONA_WINDOW_BINARY, {}, {}, environment);
    EXPECT_EQ(windowed.status, 1);
    EXPECT_THAT(windowed.err, ::testing::HasSubstr("TclError: "));
    auto lines = log_lines(folder.path() / "Veltrona_Dane" / "startup.log");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_THAT(lines[0], ::testing::EndsWith("  START app"));
    EXPECT_THAT(lines[1], ::testing::HasSubstr("  START/GUI ERROR: TclError: "));

    // The terminal program opens the window when it names no file; without a display that fails.
    auto terminal = run_process(VELTRONA_BINARY, {}, {}, environment);
    EXPECT_EQ(terminal.status, 1);
    EXPECT_FALSE(terminal.err.empty());
}

// The terminal program started in the background, stopped when the object goes.
class BackgroundProgram {
public:
    // argv and envp hold pointers into words and variables, so both vectors are filled before the
    // first pointer is taken. Growing them later could move the strings. posix_spawn expects each
    // array to end with a null pointer.
    BackgroundProgram(const std::vector<std::string>& arguments, const fs::path& folder) {
        std::vector<std::string> words = {VELTRONA_BINARY};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The program starts inside the test's folder, so a report written to a relative path
        // would land where the test looks for it.
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        // Its update check, due after 1800 ms, goes to a closed local proxy, never out.
        std::vector<std::string> variables = {"https_proxy=http://127.0.0.1:1", "HTTPS_PROXY=http://127.0.0.1:1"};
        std::vector<char*> envp;
        for (auto& variable : variables) envp.push_back(variable.data());
        // The inherited variables come second: getenv in glibc returns the first match, so a proxy
        // set on the test machine does not replace the two above.
        for (char** entry = environ; *entry != nullptr; ++entry) envp.push_back(*entry);
        envp.push_back(nullptr);
        posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
    }
    ~BackgroundProgram() {
        // The guard matters because pid_ begins at -1, and kill with -1 signals every process the
        // user may signal.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    // True while the program has not ended.
    bool running() { return ::waitpid(pid_, &status_, WNOHANG) == 0; }

private:
    pid_t pid_ = -1;
    int status_ = 0;
};

// Whether a top-level window titled "Veltrona" is on the display.
bool window_shown() {
    // xwininfo prints titles in quotes, and the quotes are part of the search, so a longer title
    // that merely contains the name does not count.
    auto tree = run_process("/usr/bin/xwininfo", {"-root", "-tree"});
    return tree.out.find("\"Veltrona\"") != std::string::npos;
}

TEST_F(StartUp, TheTerminalProgramOpensTheWindowWithoutFileOptions) {
    fs::path file = folder.write("plik.xml", valid_sample());
    // Only the second set names a file to check, and there --gui asks for the window all the same.
    // The others name none.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {}, {"--gui", "--xml", file.string()}, {"--xsd", official_schema().string()}, {"--recursive"}}) {
        SCOPED_TRACE(arguments.empty() ? std::string("no arguments") : arguments[0]);
        // A window left from the previous pass would make this one succeed without its own program
        // showing anything.
        ASSERT_FALSE(window_shown());
        {
            BackgroundProgram program(arguments, folder.path());
            bool shown = false;
            // Up to 200 tries with 100 ms between them, so at least 20 s for a slow start, but the
            // loop ends at once if the program has ended.
            for (int i = 0; i < 200 && !shown && program.running(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                shown = window_shown();
            }
            EXPECT_TRUE(shown);
            EXPECT_TRUE(program.running());
        }
        // Nothing was validated: no report was written.
        EXPECT_FALSE(fs::exists(folder.path() / "raporty_JPK_KR_PD"));
        // The display can list the window for a moment after its program has ended. Waiting here
        // keeps the check at the top of the next pass from seeing it.
        for (int i = 0; i < 50 && window_shown(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace
}  // namespace veltrona::testing
