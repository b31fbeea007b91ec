// The action "Porównaj z plikiem pierwotnym…": the chosen file of the list is the correction,
// the original is asked for, the comparison runs on a worker and becomes a row under the files
// and a section of the saved report.
#include "window/window_fixture.h"

#include "compare/correction_comparison.h"

namespace veltrona::testing {
namespace {

namespace fs = std::filesystem;
using platform::make_tcl_list;
using namespace std::chrono_literals;

using CorrectionAction = WindowTest;

TEST_F(CorrectionAction, ComparesTheChosenFileWithTheOriginalOffTheWindowThread) {
    auto& window = open();
    tk().set(validator::App::kWithoutXsdVariable, "1");
    const std::string example = example_text("przyklad_poprawny.xml");
    std::string corrected = replace_once(example, "<tns:CelZlozenia>1</tns:CelZlozenia>", "<tns:CelZlozenia>2</tns:CelZlozenia>");
    corrected = replace_once(corrected, "2025-03-14T09:30:00Z", "2025-06-02T08:00:00Z");
    corrected = replace_once(corrected, "<tns:K_1>14000.00</tns:K_1>", "<tns:K_1>14100.00</tns:K_1>");
    const fs::path original = folder.write("pierwotny.xml", example);
    const fs::path correction = folder.write("korekta.xml", corrected);
    queue_answer(tk(), "tk_getOpenFile", make_tcl_list({correction.string()}));
    press(window.add_files_btn);
    EXPECT_FALSE(enabled(window.compare_btn));
    press(window.validate_btn);
    ASSERT_TRUE(pump_until(tk(), [&] { return !window.busy; }, 60s));
    EXPECT_TRUE(enabled(window.compare_btn));

    // No file chosen: the action asks for none and says what to do.
    tk().call({window.file_tree, "selection", "remove", "0"});
    press(window.compare_btn);
    EXPECT_TRUE(recorded_calls(tk(), "tk_getOpenFile").size() == 1u);
    EXPECT_EQ(tk().get(validator::App::kStatusVariable),
              "Zaznacz na liście korektę, którą chcesz porównać z plikiem pierwotnym.");

    tk().call({window.file_tree, "selection", "set", "0"});
    queue_answer(tk(), "tk_getOpenFile", original.string());
    press(window.compare_btn);
    EXPECT_THAT(recorded_calls(tk(), "tk_getOpenFile").back().option("-title"), ::testing::HasSubstr("korekta.xml"));
    ASSERT_TRUE(pump_until(tk(), [&] { return !window.busy; }, 60s));
    ASSERT_EQ(rows(window.file_tree), (std::vector<std::string>{"0", validator::App::kCorrectionRow}));
    auto row = row_values(window.file_tree, validator::App::kCorrectionRow);
    ASSERT_EQ(row.size(), 6u);
    EXPECT_EQ(row[0], compare::COMPARISON_TITLE);
    EXPECT_EQ(row[1], "pierwotny.xml → korekta.xml");
    EXPECT_EQ(row[2], "OK");
    EXPECT_THAT(tk().get(validator::App::kStatusVariable), ::testing::HasSubstr("sumy kontrolne i RPD: zmienione pola 1"));

    const fs::path report = folder.path() / "raport_korekta.html";
    expect_cross_file_row(validator::App::kCorrectionRow, "", "porownanie-korekty", report);
    const std::string html = read_text(report);
    EXPECT_NE(html.find("<td>K_1</td><td>14 000,00</td><td>14 100,00</td><td>+100,00</td>"), std::string::npos);

    // A second comparison replaces the first row instead of adding one.
    queue_answer(tk(), "tk_getOpenFile", original.string());
    tk().call({window.file_tree, "selection", "set", "0"});
    press(window.compare_btn);
    ASSERT_TRUE(pump_until(tk(), [&] { return !window.busy; }, 60s));
    EXPECT_EQ(rows(window.file_tree), (std::vector<std::string>{"0", validator::App::kCorrectionRow}));
}

}  // namespace
}  // namespace veltrona::testing
