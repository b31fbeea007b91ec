// "Zapisz do Excela": the results of a run saved as a workbook from the window, read back with
// openpyxl.
#include "window/window_fixture.h"

#include "support/process.h"

#include <nlohmann/json.hpp>

namespace veltrona::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using WorkbookSaving = WindowTest;

// The workbook's sheet names and, of its findings sheet, each row's file number, code and
// message, as JSON.
nlohmann::json read_workbook(const fs::path& path) {
    const std::string script = R"py(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
rows = list(book["Ustalenia"].iter_rows(min_row=2, values_only=True))
print(json.dumps({"sheets": book.sheetnames, "frozen": book["Ustalenia"].freeze_panes,
                  "findings": [[row[0], row[4], row[5]] for row in rows]}))
)py";
    const ProcessOutcome outcome = run_process(VELTRONA_OPENPYXL_PYTHON, {"-c", script, path.string()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    return nlohmann::json::parse(outcome.out);
}

TEST_F(WorkbookSaving, WritesTheRunsResultsWhereTheUserChose) {
    install_schema();
    auto& window = open();
    EXPECT_FALSE(enabled(window.workbook_btn));
    add_files({folder.write("poprawny.xml", example_text("przyklad_poprawny.xml")),
               folder.write("z_bledami.xml", example_text("przyklad_z_bledami.xml"))});
    press(window.validate_btn);
    ASSERT_TRUE(pump_until(tk(), [&] { return !window.busy; }, 120s));
    ASSERT_TRUE(enabled(window.workbook_btn));

    // A folder that does not exist yet, with a name Tcl would read as code.
    const fs::path workbook = folder.path() / "wyniki z [dnia] $x" / "zeszyt.xlsx";
    queue_answer(tk(), "tk_getSaveFile", workbook.string());
    press(window.workbook_btn);
    ASSERT_TRUE(pump_until(tk(), [&] { return !window.saving_workbook; }, 60s));
    const auto save = recorded_calls(tk(), "tk_getSaveFile").at(0);
    EXPECT_EQ(save.option("-title"), "Zapisz wyniki do skoroszytu Excela");
    EXPECT_EQ(save.option("-defaultextension"), ".xlsx");
    EXPECT_THAT(save.option("-initialfile"), ::testing::MatchesRegex("wyniki_JPK_KR_PD_[0-9]{8}_[0-9]{6}\\.xlsx"));
    EXPECT_EQ(window.status(), "Zapisano skoroszyt Excela: " + workbook.string());
    const auto done = recorded_calls(tk(), "tk_messageBox").back();
    EXPECT_EQ(done.option("-title"), "Gotowe");
    EXPECT_EQ(done.option("-message"), "Zapisano skoroszyt Excela (2 pliki).\n" + workbook.string());
    EXPECT_TRUE(enabled(window.workbook_btn));
    EXPECT_TRUE(enabled(window.report_btn));
    EXPECT_FALSE(window.busy);

    // Every finding of both files, in the order of the run.
    const nlohmann::json read = read_workbook(workbook);
    EXPECT_EQ(read["sheets"][0], "Podsumowanie");
    EXPECT_EQ(read["sheets"][1], "Ustalenia");
    EXPECT_EQ(read["frozen"], "A2");
    nlohmann::json expected = nlohmann::json::array();
    for (std::size_t file = 0; file < window.results.size(); ++file)
        for (auto issues = window.results[file]->iter_all_issues(); auto issue = issues.next();)
            expected.push_back({file + 1, issue->code, issue->message});
    EXPECT_GT(expected.size(), 1u);
    EXPECT_EQ(read["findings"], expected);

    // Cancelling asks nothing more; a place that cannot be written is said in a box, and the
    // buttons come back.
    const std::size_t boxes = recorded_calls(tk(), "tk_messageBox").size();
    press(window.workbook_btn);
    EXPECT_EQ(recorded_calls(tk(), "tk_messageBox").size(), boxes);
    const fs::path blocked = folder.write("plik", "x") / "zeszyt.xlsx";
    queue_answer(tk(), "tk_getSaveFile", blocked.string());
    press(window.workbook_btn);
    ASSERT_TRUE(pump_until(tk(), [&] { return !window.saving_workbook; }, 60s));
    const auto error = recorded_calls(tk(), "tk_messageBox").back();
    EXPECT_EQ(error.option("-title"), "Błąd zapisu");
    EXPECT_THAT(error.option("-message"), ::testing::HasSubstr("plik"));
    EXPECT_EQ(window.status(), "Nie udało się zapisać skoroszytu Excela.");
    EXPECT_FALSE(fs::exists(blocked));
    EXPECT_TRUE(enabled(window.workbook_btn));

    // A new file takes the results, and the button with them.
    add_files({folder.write("nowy.xml", example_text("przyklad_poprawny.xml"))});
    EXPECT_FALSE(enabled(window.workbook_btn));
}

}  // namespace
}  // namespace veltrona::testing
