#pragma once
// The real main window on the test display, with recording stand-ins for the modal
// dialogs and the report opener installed in its interpreter.

#include "platform/tk_interpreter.h"
#include "support/files.h"
#include "validator/main_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltrona::testing {

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::optional<std::string>& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// Replaces tk_getOpenFile, tk_getSaveFile, tk_chooseDirectory, tk_messageBox and (unless
// `browser` is false) the report opener with procedures that record their arguments and
// return queued answers.
void install_stand_ins(platform::TkInterpreter& tk, bool browser = true);

// One recorded call: the stand-in's name and its arguments.
struct RecordedCall {
    std::string kind;
    std::vector<std::string> arguments;
    // The value following `option` among the arguments ("-title" -> its text).
    std::string option(const std::string& name) const;
};
std::vector<RecordedCall> recorded_calls(platform::TkInterpreter& tk, const std::string& kind = {});
void queue_answer(platform::TkInterpreter& tk, const std::string& kind, const std::string& answer);

// Handles window events until `done` holds or the time is up; returns `done()`.
bool pump_until(platform::TkInterpreter& tk, const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(20));
void pump_for(platform::TkInterpreter& tk, std::chrono::milliseconds time);

// The valid example with `count` more contractors (about 110 bytes each): big enough to keep
// a run busy.
std::filesystem::path large_file(const std::filesystem::path& path, int count);

// A port on 127.0.0.1 where nothing listens: every connection is refused.
platform::HttpsConnection refused_connection();

class WindowTest : public ::testing::Test {
public:
    // The window with its per-user folder in a temporary folder, no schema installed and
    // every network request refused, unless the test changes `services` before open().
    void SetUp() override;
    void TearDown() override;
    validator::App& open();

    platform::TkInterpreter& tk() { return app->tk(); }
    std::vector<std::string> row_values(const std::string& tree, const std::string& row);
    std::string row_tag(const std::string& tree, const std::string& row);
    std::vector<std::string> rows(const std::string& tree);
    bool enabled(const std::string& widget);
    // Installs the project's example schema as the per-user schema.
    void install_schema();
    // Presses a button the way a click does.
    void press(const std::string& button);
    // Adds files to the list through the window's button and its file dialog.
    void add_files(const std::vector<std::filesystem::path>& paths);
    // Writes a screenshot of a top-level window to the build folder's screenshots.
    void screenshot(const std::string& window, const std::string& name);
    // Selects a row of the file list and gives the values of the first row of findings it shows.
    std::vector<std::string> first_finding_of(const std::string& file_row);
    // Saves the report through the window's button into `path` and gives its text.
    std::string saved_report(const std::filesystem::path& path);
    // The row of a check across files as a user reads it: its first finding is OK, or an error
    // whose message holds `finding`; the report saved to `report` has its section `section_id`
    // and, when given, the finding.
    void expect_cross_file_row(const std::string& row, const std::string& finding, const std::string& section_id,
                               const std::filesystem::path& report);

    TempFolder folder;
    std::unique_ptr<ScopedEnvironment> local_app_data;
    validator::WindowServices services;
    bool stand_in_browser = true;  // false: the window starts services.browser_program itself
    std::unique_ptr<validator::App> app;
};

}  // namespace veltrona::testing
