// A taxpayer's year as files for consecutive periods on the list: the run checks them as a
// series and shows it as a row of its own under the files, with its findings, and writes it
// into the report.
#include "window/window_fixture.h"

namespace veltrona::testing {
namespace {

namespace fs = std::filesystem;
using platform::make_tcl_list;
using namespace std::chrono_literals;

using SeriesRow = WindowTest;

std::string fixture(int part) { return read_text(source_path("tests/data/seria/rok_2024_0" + std::to_string(part) + ".xml")); }

struct Case {
    std::string name;
    std::string last_period_from;  // DataOd of the third file
    std::string status;            // the series row's status and errors
    std::string errors;
    std::string finding;  // a part of the first finding's message; empty: no findings
};

TEST_F(SeriesRow, TheSeriesIsARowOfItsOwnUnderTheFilesAndGoesIntoTheReport) {
    auto& window = open();
    tk().set(validator::App::kWithoutXsdVariable, "1");
    const std::vector<Case> cases = {
        {"continuous", "2024-09-01", "OK", "0", ""},
        {"gap", "2024-09-03", "BŁĄD", "1", "brakuje okresu 2024-09-01 – 2024-09-02."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        press(window.clear_btn);
        const fs::path folder_of_case = folder.path() / c.name;
        fs::create_directories(folder_of_case);
        std::vector<std::string> paths;
        for (int part : {3, 1, 2}) {
            std::string text = fixture(part);
            if (part == 3)
                text = replace_once(text, "<tns:DataOd>2024-09-01</tns:DataOd>",
                                    "<tns:DataOd>" + c.last_period_from + "</tns:DataOd>");
            const fs::path path = folder_of_case / ("okres_" + std::to_string(part) + ".xml");
            write_text(path, text);
            paths.push_back(path.string());
        }
        queue_answer(tk(), "tk_getOpenFile", make_tcl_list(paths));
        press(window.add_files_btn);
        press(window.validate_btn);
        ASSERT_TRUE(pump_until(tk(), [&] { return !window.busy; }, 60s));

        ASSERT_EQ(rows(window.file_tree), (std::vector<std::string>{"0", "1", "2", "seria-1"}));
        auto row = row_values(window.file_tree, "seria-1");
        ASSERT_EQ(row.size(), 6u);
        EXPECT_EQ(row[0], "Seria plików: NIP 6772314807, rok 2024-01-01 – 2024-12-31");
        EXPECT_EQ(row[1], "okres_1.xml, okres_2.xml, okres_3.xml");
        EXPECT_EQ(row[2], c.status);
        EXPECT_EQ(row[4], c.errors);

        expect_cross_file_row("seria-1", c.finding, "seria-plikow-1", folder.path() / ("raport_" + c.name + ".html"));
    }
}

}  // namespace
}  // namespace veltrona::testing
