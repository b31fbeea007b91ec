// "Otwórz raport HTML" when no browser can be started: the window says so and names the
// report's path, so the user can open it by hand.
#include "window/window_fixture.h"

#include "platform/browser.h"

namespace veltrona::testing {
namespace {

namespace fs = std::filesystem;
using platform::make_tcl_list;
using namespace std::chrono_literals;

using ReportOpening = WindowTest;

// Goes through saving a real report with the window first, since the open button needs a written
// file to point at, then presses that button with a program that can't do the job.
TEST_F(ReportOpening, AnOpenerThatFailsShowsTheReportsPath) {
    struct Case {
        std::string program;  // what the window starts to open the report
        std::string seen;     // how that goes
    };
    // The two cases fail at different moments. The first path lies in the test's own folder and is
    // never created, so nothing can be started; "false" starts without trouble, so only its exit
    // status shows the failure.
    for (const auto& c : std::vector<Case>{
             {(folder.path() / "brak_przegladarki").string(), "the opener can't be started"},
             {"false", "the opener starts and ends with status 1"},
         }) {
        SCOPED_TRACE(c.seen);
        services.browser_program = c.program;
        stand_in_browser = false;
        auto& window = open();
        fs::path file = folder.write("plik.xml", "<x/>");
        queue_answer(tk(), "tk_getOpenFile", make_tcl_list({file.string()}));
        press(window.add_files_btn);
        // An empty result is placed by hand and the report button enabled by hand, so no
        // validation has to run before a report can be saved.
        window.update_file_result(0, std::make_shared<model::FileResult>(file.string()));
        window.results = {window.results_by_row.at(0)};
        tk().call({window.report_btn, "configure", "-state", "normal"});
        // Spaces, brackets and a dollar sign all mean something to Tcl: word breaks, command
        // substitution and variable substitution. The path must still come through whole in the
        // box and the status line.
        fs::path report = folder.path() / "raporty z [dnia] $x" / "raport.html";
        fs::create_directories(report.parent_path());
        queue_answer(tk(), "tk_getSaveFile", report.string());
        press(window.report_btn);
        ASSERT_TRUE(pump_until(tk(), [&] { return !window.saving_report; }, 60s));
        // Counted before the press, so that the wait below ends on a new box and not on one
        // recorded earlier.
        const std::size_t before = recorded_calls(tk(), "tk_messageBox").size();

        press(window.open_btn);
        ASSERT_TRUE(pump_until(tk(), [&] { return recorded_calls(tk(), "tk_messageBox").size() > before; }, 20s));
        auto box = recorded_calls(tk(), "tk_messageBox").back();
        EXPECT_EQ(box.option("-title"), "Nie można otworzyć raportu");
        EXPECT_EQ(box.option("-icon"), "warning");
        EXPECT_EQ(box.option("-message"),
                  "Nie udało się uruchomić przeglądarki internetowej, aby otworzyć raport HTML.\n\nRaport jest zapisany "
                  "tutaj:\n" + report.string() +
                      "\n\nOtwórz ten plik ręcznie w dowolnej przeglądarce (np. przeciągając go do jej okna).");
        EXPECT_EQ(window.status(), "Nie udało się otworzyć raportu HTML w przeglądarce: " + report.string());
        EXPECT_TRUE(enabled(window.open_btn));
        app.reset();
        fs::remove_all(report.parent_path());
        fs::remove(file);
    }
}

}  // namespace
}  // namespace veltrona::testing
