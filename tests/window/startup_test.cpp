// The windowed program's start: the start-up log, a failure while the window is built,
// and the real programs without a display.
#include "window/window_fixture.h"

#include "support/process.h"
#include "validator/startup.h"

#include <iostream>
#include <memory>
#include <regex>
#include <sstream>

namespace veltrona::testing {
namespace {

namespace fs = std::filesystem;
using platform::TclWords;

std::vector<std::string> log_lines(const fs::path& log) {
    std::vector<std::string> lines;
    std::istringstream text(fs::exists(log) ? read_text(log) : "");
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

class StartUp : public WindowTest {
public:
    // The window closes itself shortly after it has been built.
    void close_soon() {
        services.prepare_interpreter = [this](platform::TkInterpreter& tk) {
            ++prepared;
            tk.call({"after", "300", "destroy ."});
        };
    }
    int prepared = 0;
};

TEST_F(StartUp, ANormalRunLogsStartAndStop) {
    close_soon();
    EXPECT_EQ(validator::run_app(true, services), 0);
    EXPECT_EQ(prepared, 1);
    auto lines = log_lines(folder.path() / "appdata" / "Veltrona_Dane" / "startup.log");
    ASSERT_EQ(lines.size(), 2u);
    const std::string stamp = "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}  ";
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(stamp + "START app"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(stamp + "STOP app \\(normal close\\)"))) << lines[1];

    // A second run appends.
    EXPECT_EQ(validator::run_app(true, services), 0);
    EXPECT_EQ(log_lines(validator::log_file()).size(), 4u);
}

TEST_F(StartUp, AFailureWhileBuildingIsLoggedShownAndEndsWithOne) {
    for (bool popup : {true, false}) {
        SCOPED_TRACE(popup);
        TempFolder appdata;
        ScopedEnvironment local("LOCALAPPDATA", appdata.path().string());
        auto boxes = std::make_shared<std::vector<TclWords>>();
        // The toolkit loses its styling command: building the window fails for real.
        services.prepare_interpreter = [boxes](platform::TkInterpreter& tk) {
            tk.call({"rename", "ttk::style", ""});
            tk.define("::tk_messageBox", [boxes](const TclWords& arguments) {
                boxes->push_back(arguments);
                return std::string("ok");
            });
        };
        std::ostringstream captured;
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
    fs::path blocker = folder.write("plik", "x");
    ScopedEnvironment local("LOCALAPPDATA", blocker.string());
    close_soon();
    EXPECT_EQ(validator::run_app(true, services), 0);
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(read_text(blocker), "x");
}

TEST_F(StartUp, WithoutADisplayTheProgramsFailCleanly) {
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

}  // namespace
}  // namespace veltrona::testing
