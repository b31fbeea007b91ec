// The issue list: a message longer than its column is readable in full under the list,
// and Enter opens the details as a double click does.
#include "window/window_fixture.h"

#include "support/raw_finding.h"

namespace veltrona::testing {
namespace {

namespace fs = std::filesystem;
using platform::make_tcl_list;
using platform::split_tcl_list;

using IssueList = WindowTest;

TEST_F(IssueList, TheWholeMessageShowsUnderTheListAndEnterOpensTheDetails) {
    auto& window = open();
    fs::path file = folder.write("plik.xml", "<x/>");
    queue_answer(tk(), "tk_getOpenFile", make_tcl_list({file.string()}));
    press(window.add_files_btn);
    std::string long_message = "Suma kontrolna sekcji ZOiS nie zgadza się z sumą sald kont:";
    for (int i = 0; i < 30; ++i) long_message += " konto 201-" + std::to_string(i) + " [saldo $x {0,00}]";
    auto result = std::make_shared<model::FileResult>(file.string());
    add_raw_finding(*result, model::LEVEL_ERROR, "Salda", "SUMA", "Krótki komunikat.", {.line = 7});
    add_raw_finding(*result, model::LEVEL_WARNING, "Salda", "SUMA", long_message, {.line = 8});
    window.update_file_result(0, result);
    tk().call({window.file_tree, "selection", "set", "0"});
    tk().call({"update"});

    // Cut in its column, whole under the list, on as many lines as it needs.
    tk().call({window.issue_tree, "selection", "set", "1"});
    tk().call({"update"});
    EXPECT_EQ(tk().call({window.issue_detail, "cget", "-text"}), long_message);
    int column = std::stoi(tk().call({window.issue_tree, "column", "description", "-width"}));
    std::string font = tk().call({"ttk::style", "lookup", "Treeview", "-font"});
    EXPECT_GT(std::stoi(tk().call({"font", "measure", font, long_message})), column) << "the message fits its column";
    int wrap = std::stoi(tk().call({window.issue_detail, "cget", "-wraplength"}));
    // Wrapped inside the pane, within its padding of 8 on each side.
    EXPECT_LE(wrap, std::stoi(tk().call({"winfo", "width", ".outer.panes.issues"})) - 16);
    EXPECT_GE(std::stoi(tk().call({"winfo", "width", window.issue_detail})), wrap - 20);
    int line_height = std::stoi(tk().call({"font", "metrics", tk().call({window.issue_detail, "cget", "-font"}), "-linespace"}));
    EXPECT_GE(std::stoi(tk().call({"winfo", "height", window.issue_detail})), 2 * line_height);
    screenshot(".", "main_window_issue_detail.png");

    tk().call({window.issue_tree, "selection", "set", "0"});
    tk().call({"update"});
    EXPECT_EQ(tk().call({window.issue_detail, "cget", "-text"}), "Krótki komunikat.");
    // Another file, or none: nothing stays from the earlier choice.
    tk().call({window.file_tree, "selection", "remove", "0"});
    tk().call({"update"});
    EXPECT_EQ(tk().call({window.issue_detail, "cget", "-text"}), "");

    // Enter (and the keypad's Enter) on a chosen issue opens its details.
    tk().call({window.file_tree, "selection", "set", "0"});
    tk().call({"update"});
    tk().call({window.issue_tree, "selection", "set", "1"});
    tk().call({"focus", "-force", window.issue_tree});
    tk().call({"update"});
    auto dialogs = [&] {
        std::vector<std::string> found;
        for (const auto& child : split_tcl_list(tk().call({"winfo", "children", "."})))
            if (child.rfind(".issue", 0) == 0) found.push_back(child);
        return found;
    };
    for (const std::string key : {"<Key-Return>", "<Key-KP_Enter>"}) {
        SCOPED_TRACE(key);
        const std::size_t before = dialogs().size();
        // Each dialog takes the focus when it opens: the list gets it back for the next key.
        tk().call({"focus", "-force", window.issue_tree});
        tk().call({"update"});
        tk().call({"event", "generate", window.issue_tree, key, "-when", "now"});
        tk().call({"update"});
        ASSERT_EQ(dialogs().size(), before + 1);
        EXPECT_EQ(tk().call({"wm", "title", dialogs().back()}), "Szczegóły błędu — Salda");
    }
}

}  // namespace
}  // namespace veltrona::testing
