// The field for the previous year's file: the run validates that file first, compares the
// list's files with it, shows the comparison as a row under the files and writes it into
// the report.
#include "window/window_fixture.h"

#include "accounting/year_comparison.h"

namespace veltrona::testing {
namespace {

namespace fs = std::filesystem;
using platform::make_tcl_list;
using namespace std::chrono_literals;

using PreviousYearField = WindowTest;

std::string fixture(const std::string& name) { return read_text(source_path("tests/data/poprzedni_rok/" + name)); }

struct Case {
    std::string name;
    std::string previous_text;   // what the previous year's file holds
    std::string status;          // the comparison row's status
    std::string errors;          // and its number of errors
    std::string finding;         // a part of the first finding's message; empty: no findings
};

TEST_F(PreviousYearField, TheComparisonIsARowOfItsOwnUnderTheFilesAndGoesIntoTheReport) {
    auto& window = open();
    tk().set(validator::App::kWithoutXsdVariable, "1");
    fs::path this_year = folder.write("rok_2024.xml", fixture("rok_2024.xml"));
    queue_answer(tk(), "tk_getOpenFile", make_tcl_list({this_year.string()}));
    press(window.add_files_btn);
    EXPECT_FALSE(enabled(window.previous_clear_btn));

    const std::string last_year = fixture("rok_2023.xml");
    const std::vector<Case> cases = {
        {"matching", last_year, "OK", "0", ""},
        {"differing", replace_once(last_year, "<tns:S_10>1000.00</tns:S_10>", "<tns:S_10>1200.00</tns:S_10>"), "BŁĄD",
         "1", "różnica Wn -200,00, Ma 0,00."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same path both times: the second choice replaces the file already put on the list.
        fs::path previous = folder.write("rok_2023.xml", c.previous_text);
        queue_answer(tk(), "tk_getOpenFile", previous.string());
        press(window.previous_choose_btn);
        EXPECT_EQ(recorded_calls(tk(), "tk_getOpenFile").back().option("-filetypes"),
                  make_tcl_list({make_tcl_list({"Pliki XML", "*.xml *.XML"})}));
        EXPECT_EQ(tk().get(validator::App::kPreviousYearVariable), previous.string());
        EXPECT_TRUE(enabled(window.previous_clear_btn));

        press(window.validate_btn);
        ASSERT_TRUE(pump_until(tk(), [&] { return !window.busy; }, 60s));
        // The previous year's file is validated first, once; the comparison's row comes last.
        ASSERT_EQ(rows(window.file_tree), (std::vector<std::string>{"0", "1", validator::App::kCrossFileRow}));
        EXPECT_EQ(row_values(window.file_tree, "0")[0], "rok_2023.xml");
        EXPECT_EQ(row_values(window.file_tree, "1")[0], "rok_2024.xml");
        auto row = row_values(window.file_tree, validator::App::kCrossFileRow);
        ASSERT_EQ(row.size(), 6u);
        EXPECT_EQ(row[0], accounting::PREVIOUS_YEAR_TITLE);
        EXPECT_EQ(row[1], "rok_2023.xml → rok_2024.xml");
        EXPECT_EQ(row[2], c.status);
        EXPECT_EQ(row[4], c.errors);
        EXPECT_EQ(row_tag(window.file_tree, validator::App::kCrossFileRow), c.status == "OK" ? "good" : "bad");

        expect_cross_file_row(validator::App::kCrossFileRow, c.finding, "porownanie-plikow",
                              folder.path() / ("raport_" + c.name + ".html"));
    }
    screenshot(".", "main_window_previous_year.png");

    // Cleared, the field takes the comparison's row with it; the files stay.
    press(window.previous_clear_btn);
    EXPECT_EQ(tk().get(validator::App::kPreviousYearVariable), "");
    EXPECT_FALSE(enabled(window.previous_clear_btn));
    EXPECT_EQ(rows(window.file_tree), (std::vector<std::string>{"0", "1"}));
    EXPECT_FALSE(window.previous_year.has_value());
}

}  // namespace
}  // namespace veltrona::testing
