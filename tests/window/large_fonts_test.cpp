// The lists at the screen's scaling: rows as tall as their font needs, headings that fit their
// columns, and, in the smallest window, rows enough in both lists to work with.
#include "window/window_fixture.h"

#include <map>

namespace veltrona::testing {
namespace {

using platform::split_tcl_list;
using namespace std::chrono_literals;

using LargeFonts = WindowTest;

int number(platform::TkInterpreter& tk, const platform::TclWords& words) {
    return std::stoi(tk.call(words));
}

// Rows of `tree` drawn whole inside it.
int whole_rows(platform::TkInterpreter& tk, const std::string& tree) {
    const int height = number(tk, {"winfo", "height", tree});
    int whole = 0;
    for (const auto& row : split_tcl_list(tk.call({tree, "children", ""}))) {
        auto box = split_tcl_list(tk.call({tree, "bbox", row}));
        if (box.size() == 4 && std::stoi(box[1]) + std::stoi(box[3]) <= height) ++whole;
    }
    return whole;
}

// The buttons and check buttons under `window` that its layout shows: those whose frames are
// all laid out (a row put away, like the idle progress row, takes its buttons with it).
std::vector<std::string> laid_out_buttons(platform::TkInterpreter& tk, const std::string& window) {
    std::vector<std::string> found;
    for (const auto& child : split_tcl_list(tk.call({"winfo", "children", window}))) {
        if (tk.call({"winfo", "manager", child}).empty() || tk.call({"winfo", "toplevel", child}) != ".") continue;
        const std::string kind = tk.call({"winfo", "class", child});
        if (kind == "TButton" || kind == "TCheckbutton") found.push_back(child);
        for (auto& inner : laid_out_buttons(tk, child)) found.push_back(std::move(inner));
    }
    return found;
}

// Every button and check button of the layout is there whole, inside the window, and on top.
void expect_every_button_whole(platform::TkInterpreter& tk) {
    const auto buttons = laid_out_buttons(tk, ".");
    // Four actions, two for the previous year, four for the reports, the export, two check buttons.
    EXPECT_GE(buttons.size(), 13u);
    for (const auto& widget : buttons) {
        SCOPED_TRACE(widget);
        EXPECT_EQ(tk.call({"winfo", "ismapped", widget}), "1");
        const int x = number(tk, {"winfo", "rootx", widget}), y = number(tk, {"winfo", "rooty", widget});
        const int width = number(tk, {"winfo", "width", widget}), height = number(tk, {"winfo", "height", widget});
        EXPECT_GE(width, number(tk, {"winfo", "reqwidth", widget}));
        EXPECT_GE(height, number(tk, {"winfo", "reqheight", widget}));
        EXPECT_GE(x, number(tk, {"winfo", "rootx", "."}));
        EXPECT_GE(y, number(tk, {"winfo", "rooty", "."}));
        EXPECT_LE(x + width, number(tk, {"winfo", "rootx", "."}) + number(tk, {"winfo", "width", "."}));
        EXPECT_LE(y + height, number(tk, {"winfo", "rooty", "."}) + number(tk, {"winfo", "height", "."}));
        EXPECT_EQ(tk.call({"winfo", "containing", std::to_string(x + width / 2), std::to_string(y + height / 2)}),
                  widget);
    }
}

TEST_F(LargeFonts, TheSmallestWindowShowsWholeRowsAndHeadingsAtEveryScaling) {
    struct Case {
        const char* scaling;
        int rows_kept;  // whole rows each list shows at least at 920 x 650
    };
    // Tk keeps the scaling per display: it is put back before the test ends.
    std::string display_scaling;
    for (const auto& [scaling, rows_kept] : {Case{"1.0", 5}, Case{"1.5", 5}, Case{"2.0", 5}}) {
        SCOPED_TRACE(std::string("tk scaling ") + scaling);
        services.prepare_interpreter = [&display_scaling, scaling](platform::TkInterpreter& tk) {
            if (display_scaling.empty()) display_scaling = tk.call({"tk", "scaling"});
            tk.call({"tk", "scaling", scaling});
        };
        auto& window = open();
        tk().call({"wm", "geometry", ".", "920x650"});
        std::vector<std::filesystem::path> listed;
        for (int i = 0; i < 12; ++i) listed.push_back(folder.path() / ("plik_" + std::to_string(i) + ".xml"));
        window.insert_files(listed);
        for (int i = 0; i < 12; ++i)
            tk().call({window.issue_tree, "insert", "", "end", "-values",
                       platform::make_tcl_list({"OSTRZEŻENIE", "12", "KONTRAHENT", "Opis"})});
        pump_for(tk(), 300ms);
        ASSERT_EQ(tk().call({"winfo", "height", "."}), "650");
        EXPECT_TRUE(window.compact);

        const std::string row_font = tk().call({"ttk::style", "lookup", "Treeview", "-font"});
        const std::string heading_font = tk().call({"ttk::style", "lookup", "Treeview.Heading", "-font"});
        const int line = number(tk(), {"font", "metrics", row_font, "-displayof", ".", "-linespace"});
        EXPECT_GE(number(tk(), {"ttk::style", "lookup", "Treeview", "-rowheight"}), line + 2);
        for (const auto& tree : {window.file_tree, window.issue_tree}) {
            SCOPED_TRACE(tree);
            EXPECT_GE(whole_rows(tk(), tree), rows_kept);
            // The heading band holds its text: the first row starts below the heading's line height.
            auto first = split_tcl_list(tk().call({tree, "bbox", split_tcl_list(tk().call({tree, "children", ""}))[0]}));
            ASSERT_EQ(first.size(), 4u);
            EXPECT_GE(std::stoi(first[1]), number(tk(), {"font", "metrics", heading_font, "-displayof", ".", "-linespace"}) + 4);
            EXPECT_EQ(std::stoi(first[3]), number(tk(), {"ttk::style", "lookup", "Treeview", "-rowheight"}));
            for (const auto& key : split_tcl_list(tk().call({tree, "cget", "-columns"}))) {
                const std::string heading = tk().call({tree, "heading", key, "-text"});
                EXPECT_GE(number(tk(), {tree, "column", key, "-width"}),
                          number(tk(), {"font", "measure", heading_font, "-displayof", ".", heading}) + 12)
                    << heading;
            }
        }
        // The findings' filters, search, view and export are there whole, on one row or two.
        for (const auto& widget : {window.finding_level_box, window.finding_category_box, window.finding_search_entry,
                                   window.findings_by_code_check, window.export_csv_btn}) {
            SCOPED_TRACE(widget);
            EXPECT_EQ(tk().call({"winfo", "ismapped", widget}), "1");
            EXPECT_GE(number(tk(), {"winfo", "width", widget}), number(tk(), {"winfo", "reqwidth", widget}));
            EXPECT_LE(number(tk(), {"winfo", "rootx", widget}) + number(tk(), {"winfo", "width", widget}),
                      number(tk(), {"winfo", "rootx", ".outer.panes.issues"}) +
                          number(tk(), {"winfo", "width", ".outer.panes.issues"}));
        }
        // The filters' texts fit their fields beside the arrow.
        for (const auto& box : {window.finding_level_box, window.finding_category_box}) {
            SCOPED_TRACE(box);
            const std::string font = tk().call({box, "cget", "-font"});
            // The arrow is 14 pixels wide in "clam"; the field keeps a few pixels on each side.
            EXPECT_GE(number(tk(), {"winfo", "width", box}),
                      number(tk(), {"font", "measure", font, "-displayof", ".", tk().call({box, "get"})}) + 24);
        }
        expect_every_button_whole(tk());
        screenshot(".", std::string("main_window_920x650_scaling_") + scaling + ".png");
        app.reset();
    }
    // The next windows of the process draw at the display's own scaling.
    services.prepare_interpreter = nullptr;
    open();
    tk().call({"tk", "scaling", display_scaling});
}

TEST_F(LargeFonts, TheReportButtonsTakeASecondRowOnlyWhileOneCantHoldThem) {
    std::string display_scaling;
    services.prepare_interpreter = [&display_scaling](platform::TkInterpreter& tk) {
        display_scaling = tk.call({"tk", "scaling"});
        tk.call({"tk", "scaling", "2.0"});
    };
    auto& window = open();
    auto row_of = [&](const std::string& widget) { return number(tk(), {"winfo", "rooty", widget}); };
    const std::string privacy = ".outer.reports.privacy";
    struct Case {
        const char* geometry;
        bool one_row, note;
    };
    // Narrow, wide, and narrow again: the bar follows the width both ways.
    for (const auto& [geometry, one_row, note] :
         {Case{"920x650", false, false}, Case{"1900x650", true, true}, Case{"920x650", false, false}}) {
        SCOPED_TRACE(geometry);
        tk().call({"wm", "geometry", ".", geometry});
        pump_for(tk(), 200ms);
        EXPECT_EQ(row_of(window.compare_btn) == row_of(window.report_btn), one_row);
        EXPECT_EQ(row_of(window.workbook_btn), row_of(window.compare_btn));
        EXPECT_EQ(tk().call({"winfo", "ismapped", privacy}) == "1", note);
        expect_every_button_whole(tk());
    }
    services.prepare_interpreter = nullptr;
    open();
    tk().call({"tk", "scaling", display_scaling});
}

// How the window is laid out: every widget's geometry manager with its options and the order
// of each container's slaves, the frames' paddings and the styles' sizes.
std::map<std::string, std::string> layout_of(platform::TkInterpreter& tk) {
    std::map<std::string, std::string> layout;
    for (const auto& style : {"TButton", "Accent.TButton", "Brand.TCheckbutton", "Treeview.Heading"})
        layout[style] = tk.call({"ttk::style", "lookup", style, "-padding"});
    layout["Treeview"] = tk.call({"ttk::style", "lookup", "Treeview", "-rowheight"});
    std::vector<std::string> pending = {".outer"};
    while (!pending.empty()) {
        const std::string widget = pending.back();
        pending.pop_back();
        const std::string manager = tk.call({"winfo", "manager", widget});
        std::string& entry = layout[widget];
        entry = manager;
        if (manager == "pack" || manager == "grid") entry += " " + tk.call({manager, "info", widget});
        // The order of the grid's slaves doesn't place them; the order of the packer's does.
        auto gridded = split_tcl_list(tk.call({"grid", "slaves", widget}));
        std::sort(gridded.begin(), gridded.end());
        entry += " | " + tk.call({"pack", "slaves", widget}) + " | " + platform::make_tcl_list(gridded);
        const std::string kind = tk.call({"winfo", "class", widget});
        if (kind == "TFrame") entry += " padding " + tk.call({widget, "cget", "-padding"});
        if (kind == "TEntry") entry += " width " + tk.call({widget, "cget", "-width"});
        for (auto& child : split_tcl_list(tk.call({"winfo", "children", widget}))) pending.push_back(child);
    }
    return layout;
}

TEST_F(LargeFonts, AWindowTallEnoughKeepsTheFullLayout) {
    // At the display's own scaling, and at 1.0 (Tk keeps the scaling per display: it is put
    // back before the test ends).
    std::string display_scaling;
    for (const std::string scaling : {"", "1.0"}) {
        SCOPED_TRACE("tk scaling " + (scaling.empty() ? std::string("of the display") : scaling));
        services.prepare_interpreter = [&display_scaling, scaling](platform::TkInterpreter& tk) {
            if (display_scaling.empty()) display_scaling = tk.call({"tk", "scaling"});
            if (!scaling.empty()) tk.call({"tk", "scaling", scaling});
        };
        auto& window = open();
        tk().call({"wm", "geometry", ".", "1150x850"});
        pump_for(tk(), 200ms);
        EXPECT_FALSE(window.compact);
        EXPECT_EQ(tk().call({"ttk::style", "lookup", "Treeview", "-rowheight"}), "29");
        EXPECT_EQ(tk().call({"winfo", "manager", ".outer.header"}), "pack");
        EXPECT_EQ(tk().call({"winfo", "manager", ".outer.progress"}), "pack");
        expect_every_button_whole(tk());
        const auto full = layout_of(tk());

        // Made small, it gives up the header band and the idle progress row; made tall again, it
        // takes them back in their places, and every other place and size of its own too.
        tk().call({"wm", "geometry", ".", "920x650"});
        pump_for(tk(), 200ms);
        EXPECT_TRUE(window.compact);
        EXPECT_EQ(tk().call({"winfo", "manager", ".outer.header"}), "");
        EXPECT_EQ(tk().call({"winfo", "manager", ".outer.progress"}), "");
        EXPECT_NE(layout_of(tk()), full);
        tk().call({"wm", "geometry", ".", "1150x850"});
        pump_for(tk(), 200ms);
        EXPECT_FALSE(window.compact);
        EXPECT_EQ(tk().call({"ttk::style", "lookup", "Treeview", "-rowheight"}), "29");
        auto packed = split_tcl_list(tk().call({"pack", "slaves", ".outer"}));
        auto at = [&](const std::string& widget) { return std::find(packed.begin(), packed.end(), widget) - packed.begin(); };
        EXPECT_LT(at(".outer.header"), at(".outer.actions"));
        EXPECT_EQ(at(".outer.progress"), at(".outer.reports") + 1);
        EXPECT_EQ(tk().call({window.file_tree, "cget", "-height"}), "9");
        EXPECT_EQ(tk().call({window.issue_tree, "cget", "-height"}), "7");
        const auto restored = layout_of(tk());
        for (const auto& [widget, placement] : full) EXPECT_EQ(restored.at(widget), placement) << widget;
        app.reset();
    }
    services.prepare_interpreter = nullptr;
    open();
    tk().call({"tk", "scaling", display_scaling});
}

}  // namespace
}  // namespace veltrona::testing
