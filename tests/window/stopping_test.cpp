// Stopping a run in the window: the progress row while a large file is read, "Przerwij"
// mid-file, and the close box during a run, which asks first.
#include "window/window_fixture.h"

#include <chrono>

namespace veltrona::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using StoppingARun = WindowTest;

// Contractors enough for a file of about 66 MB: its reading takes far longer than the wait
// between the first progress shown and the press below.
constexpr int kLargeFileContractors = 600000;

int bar_value(platform::TkInterpreter& tk, const std::string& bar) {
    return static_cast<int>(std::stod(tk.call({bar, "cget", "-value"})));
}

// "Przerwij" while the large file is read: its row says PRZERWANO and holds no result, the
// files handed over before keep theirs, and the window is ready for the next run.
TEST_F(StoppingARun, PrzerwijEndsTheFileBeingReadAndShowsItAsStopped) {
    install_schema();
    const fs::path large = large_file(folder.path() / "duzy.xml", kLargeFileContractors);
    const fs::path small = folder.write("maly.xml", example_text("przyklad_poprawny.xml"));
    struct Case {
        const char* name;
        std::vector<fs::path> files;
        int large_row;
        const char* status;
    };
    const Case cases[] = {
        {"the large file alone", {large}, 0, "Kontrolę przerwano: sprawdzono 0 z 1 pliku."},
        {"a small file before the large one", {small, large}, 1, "Kontrolę przerwano: sprawdzono 1 z 2 plików."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.reset();
        auto& window = open();
        EXPECT_FALSE(enabled(window.stop_btn)) << "before the run";
        add_files(c.files);
        press(window.validate_btn);
        const std::string large_row = std::to_string(c.large_row);
        // The bar moves, the files before are handed over, and the line names the last file
        // of the list as the one being read.
        const std::string last_file = "Plik " + std::to_string(c.files.size()) + " z " + std::to_string(c.files.size());
        ASSERT_TRUE(pump_until(tk(), [&] {
            return bar_value(tk(), window.progress_bar) > 0 && window.results_by_row.size() == c.files.size() - 1 &&
                   window.progress_caption().starts_with(last_file);
        }, 120s)) << window.status() << " | " << window.progress_caption();
        EXPECT_LT(bar_value(tk(), window.progress_bar), validator::App::kProgressSteps);
        EXPECT_EQ(row_values(window.file_tree, large_row)[2], "SPRAWDZANIE...");
        ASSERT_TRUE(enabled(window.stop_btn));
        if (c.large_row == 1) screenshot(".", "main_window_progress.png");

        press(window.stop_btn);
        EXPECT_FALSE(enabled(window.stop_btn)) << "pressed once";
        ASSERT_TRUE(pump_until(tk(), [&] { return !window.busy; }, 30s)) << "the run went on after the stop";

        EXPECT_EQ(row_values(window.file_tree, large_row)[2], "PRZERWANO");
        EXPECT_EQ(row_tag(window.file_tree, large_row), "stopped");
        EXPECT_FALSE(window.results_by_row.contains(c.large_row)) << "a file read in part got a result";
        for (const auto& [row, result] : window.results_by_row)
            EXPECT_EQ(row_values(window.file_tree, std::to_string(row))[2], model::status_text(result->status()));
        EXPECT_EQ(window.results.size(), c.files.size() - 1);
        EXPECT_EQ(window.status(), c.status);
        EXPECT_EQ(window.progress_caption(), "");
        EXPECT_FALSE(enabled(window.stop_btn));
        EXPECT_FALSE(enabled(window.report_btn));
        EXPECT_TRUE(enabled(window.validate_btn));
        EXPECT_TRUE(enabled(window.add_files_btn));
    }
}

// The close box: without a run the window goes at once; during one it asks, "no" leaves the
// run going, "yes" stops it and the App ends promptly, with no result for the file being read.
TEST_F(StoppingARun, TheCloseBoxDuringARunAsksAndOnYesStops) {
    install_schema();
    const fs::path large = large_file(folder.path() / "duzy.xml", kLargeFileContractors);
    struct Case {
        const char* name;
        bool during_run;
        const char* answer;  // of the question; none when none is asked
        bool closes;
    };
    const Case cases[] = {
        {"no run", false, nullptr, true},
        {"a run, answered no", true, "no", false},
        {"a run, answered yes", true, "yes", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.reset();
        auto& window = open();
        add_files({large});
        if (c.during_run) {
            press(window.validate_btn);
            ASSERT_TRUE(pump_until(tk(), [&] { return bar_value(tk(), window.progress_bar) > 0; }, 120s));
        }
        if (c.answer != nullptr) queue_answer(tk(), "tk_messageBox", c.answer);
        std::shared_ptr<validator::WindowQueue> queue = window.messages;
        tk().eval(tk().call({"wm", "protocol", ".", "WM_DELETE_WINDOW"}));  // what the close box does

        const auto boxes = recorded_calls(tk(), "tk_messageBox");
        if (c.answer == nullptr) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].option("-message"), "Trwa sprawdzanie. Przerwać i zamknąć?");
            EXPECT_EQ(boxes[0].option("-type"), "yesno");
        }
        EXPECT_EQ(tk().main_window_exists(), !c.closes);
        if (!c.closes) {
            EXPECT_TRUE(window.busy);
            EXPECT_TRUE(window.running);
            continue;  // the next case's reset stops it
        }
        const auto closed = std::chrono::steady_clock::now();
        app.reset();
        const auto waited = std::chrono::steady_clock::now() - closed;
        EXPECT_LT(waited, 5s) << "the App's end waited for the file being read";
        EXPECT_EQ(queue.use_count(), 1) << "a worker still held the window's queue";
        while (auto message = queue->try_take())
            EXPECT_NE(message->kind, validator::WindowEvent::file_result) << "the file being read got a result";
    }
}

}  // namespace
}  // namespace veltrona::testing
