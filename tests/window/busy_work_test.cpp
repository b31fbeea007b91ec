// Work that takes long after a large run (freeing its findings, writing its report) happens
// off the window's thread: the window keeps answering and shows when it is busy.
#include "window/window_fixture.h"

#include "support/raw_finding.h"

#include <atomic>
#include <iostream>
#include <thread>

namespace veltrona::testing {
namespace {

namespace fs = std::filesystem;
using platform::make_tcl_list;
using platform::split_tcl_list;
using namespace std::chrono_literals;

using BusyWork = WindowTest;

// A finished file with as many findings as a large run gives (most of them in spools).
std::shared_ptr<model::FileResult> large_result(const fs::path& file, int findings) {
    auto result = std::make_shared<model::FileResult>(file.string());
    result->xsd_valid = false;
    for (int i = 0; i < findings; ++i) {
        add_raw_finding(*result, i % 3 ? model::LEVEL_WARNING : model::LEVEL_ERROR, "Salda", "SALDO",
                        "Saldo końcowe konta 201-" + std::to_string(i) + " nie zgadza się z obrotami.",
                        {.line = 100 + i, .path = "/JPK/ZOiS[" + std::to_string(i + 1) + "]"});
    }
    return result;
}

// Records the time of a command scheduled every 20 ms while the window handles events.
void start_ticks(platform::TkInterpreter& tk) {
    tk.eval(R"tcl(
        set ::ticks {}
        proc ::tick {} { lappend ::ticks [clock milliseconds]; after 20 ::tick }
        ::tick
    )tcl");
}

// How late the most delayed tick ran, in ms.
long stop_ticks(platform::TkInterpreter& tk) {
    tk.eval("after cancel ::tick");
    auto ticks = split_tcl_list(tk.get("::ticks"));
    long longest = 0;
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        long gap = std::stol(ticks[i]) - std::stol(ticks[i - 1]);
        longest = std::max(longest, gap);
    }
    return longest - 20;
}

// A result that notes the thread on which it is freed.
struct WatchedResult {
    model::FileResult result;
    std::shared_ptr<std::atomic<std::thread::id>> freed_on;
    ~WatchedResult() {
        if (freed_on) freed_on->store(std::this_thread::get_id());
    }
};

// The window with one listed file whose finished result holds `findings` findings; the
// thread that frees it is noted in `freed_on`.
std::weak_ptr<const model::FileResult> show_large_run(WindowTest& test, int findings,
                                                      std::shared_ptr<std::atomic<std::thread::id>> freed_on =
                                                         std::make_shared<std::atomic<std::thread::id>>()) {
    fs::path file = test.folder.write("duzy.xml", "<x/>");
    queue_answer(test.tk(), "tk_getOpenFile", make_tcl_list({file.string()}));
    test.press(test.app->add_files_btn);
    auto watched = std::make_shared<WatchedResult>();
    watched->result = std::move(*large_result(file, findings));
    watched->freed_on = freed_on;
    std::shared_ptr<const model::FileResult> result(watched, &watched->result);
    watched.reset();
    test.app->update_file_result(0, result);
    test.app->results = {result};
    test.tk().call({test.app->report_btn, "configure", "-state", "normal"});
    return result;
}

constexpr int kFindings = 470000;

TEST_F(BusyWork, FreeingALargeRunLeavesTheWindowAnswering) {
    auto& window = open();
    auto freed_on = std::make_shared<std::atomic<std::thread::id>>();
    auto old = show_large_run(*this, kFindings, freed_on);
    ASSERT_FALSE(old.expired());

    start_ticks(tk());
    pump_for(tk(), 100ms);
    // A new file resets the results; the findings of the old run go.
    queue_answer(tk(), "tk_getOpenFile", make_tcl_list({folder.write("nowy.xml", "<x/>").string()}));
    press(window.add_files_btn);
    EXPECT_EQ(row_values(window.file_tree, "0")[2], "DO WERYFIKACJI");
    EXPECT_TRUE(window.results.empty());
    ASSERT_TRUE(pump_until(tk(), [&] { return old.expired(); }, 120s)) << "the old run was never freed";
    pump_for(tk(), 100ms);
    long longest = stop_ticks(tk());
    EXPECT_NE(freed_on->load(), std::this_thread::get_id()) << "the old run was freed on the window's thread";
    EXPECT_LT(longest, 100) << "longest delay of a command scheduled every 20 ms while the old run was freed, ms";
    std::cout << "[ measured ] longest delay of the window while freeing " << kFindings << " findings: " << longest << " ms\n";
}

TEST_F(BusyWork, SavingALargeReportShowsBusyAndKeepsAnswering) {
    auto& window = open();
    show_large_run(*this, kFindings);
    fs::path report = folder.path() / "raport.html";
    queue_answer(tk(), "tk_getSaveFile", report.string());

    start_ticks(tk());
    pump_for(tk(), 100ms);
    press(window.report_btn);
    // Busy while it writes: the pointer, the status and the buttons say so.
    EXPECT_TRUE(window.saving_report);
    EXPECT_EQ(tk().call({".", "cget", "-cursor"}), "watch");
    EXPECT_EQ(tk().call({window.file_tree, "cget", "-cursor"}), "watch");
    EXPECT_EQ(window.status(), "Zapisywanie raportu HTML (1 plik, " + std::to_string(kFindings) + " pozycji)...");
    for (const auto& widget : {window.report_btn, window.open_btn, window.validate_btn, window.add_files_btn,
                               window.add_folder_btn, window.clear_btn})
        EXPECT_FALSE(enabled(widget)) << widget;
    // The list can't change under the report.
    window.insert_files({folder.write("inny.xml", "<x/>")});
    EXPECT_EQ(rows(window.file_tree).size(), 1u);

    ASSERT_TRUE(pump_until(tk(), [&] { return !window.saving_report; }, 300s));
    long longest = stop_ticks(tk());
    EXPECT_LT(longest, 100) << "longest delay of a command scheduled every 20 ms while the report was written, ms";
    std::cout << "[ measured ] longest delay of the window while writing the report of " << kFindings << " findings ("
              << fs::file_size(report) / 1000000 << " MB): " << longest << " ms\n";

    EXPECT_EQ(tk().call({".", "cget", "-cursor"}), "");
    EXPECT_EQ(window.status(), "Zapisano raport HTML: " + report.string());
    EXPECT_EQ(recorded_calls(tk(), "tk_messageBox").back().option("-title"), "Gotowe");
    EXPECT_EQ(window.last_reports.at("html"), report);
    for (const auto& widget : {window.report_btn, window.open_btn, window.validate_btn, window.add_files_btn})
        EXPECT_TRUE(enabled(widget)) << widget;
}

}  // namespace
}  // namespace veltrona::testing
