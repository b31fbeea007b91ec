// The main window by keyboard and mouse: Ctrl+O, F5 and Delete call the actions of the buttons
// under the same guards, and the file list's context menu takes files off the list.
#include "window/window_fixture.h"

namespace veltrona::testing {
namespace {

namespace fs = std::filesystem;
using platform::make_tcl_list;
using platform::split_tcl_list;

using Keyboard = WindowTest;

std::vector<std::string> listed_names(WindowTest& test) {
    std::vector<std::string> names;
    for (const auto& row : test.rows(test.app->file_tree)) names.push_back(test.row_values(test.app->file_tree, row)[0]);
    return names;
}

TEST_F(Keyboard, KeysCallTheActionsOfTheButtonsUnderTheirGuards) {
    auto& window = open();
    const std::vector<fs::path> three = {folder.write("a.xml", "<x/>"), folder.write("b.xml", "<x/>"),
                                         folder.write("c.xml", "<x/>")};
    const fs::path added = folder.write("nowy.xml", "<x/>");
    struct Case {
        const char* name;
        const char* key;
        bool busy;                        // as during a run
        std::vector<std::string> chosen;  // rows of the file list chosen before the key
        std::vector<std::string> names;   // the list after the key
        std::size_t open_dialogs;         // file dialogs the key opened
        bool run_started;
        std::string status;  // empty: not checked
        std::string chosen_after;  // the row chosen after Delete, so that Delete can go on
    };
    const Case cases[] = {
        {"Ctrl+O adds files", "<Control-Key-o>", false, {}, {"a.xml", "b.xml", "c.xml", "nowy.xml"}, 1, false,
         "Wybrano 4 plików do kontroli."},
        {"Ctrl+Shift+O too", "<Control-Key-O>", false, {}, {"a.xml", "b.xml", "c.xml", "nowy.xml"}, 1, false, ""},
        {"no Ctrl+O during a run", "<Control-Key-o>", true, {}, {"a.xml", "b.xml", "c.xml"}, 0, false, ""},
        {"F5 starts the run", "<Key-F5>", false, {}, {"a.xml", "b.xml", "c.xml"}, 0, true, "Rozpoczęto kontrolę..."},
        {"Delete removes the chosen files", "<Key-Delete>", false, {"0", "2"}, {"b.xml"}, 0, false,
         "Usunięto z listy 2 pliki.", "0"},
        {"Delete of one file", "<Key-Delete>", false, {"1"}, {"a.xml", "c.xml"}, 0, false, "Usunięto z listy 1 plik.", "1"},
        {"no Delete during a run", "<Key-Delete>", true, {"0"}, {"a.xml", "b.xml", "c.xml"}, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.clear_files();
        add_files(three);
        ASSERT_EQ(listed_names(*this), (std::vector<std::string>{"a.xml", "b.xml", "c.xml"}));
        queue_answer(tk(), "tk_getOpenFile", make_tcl_list({added.string()}));
        const std::size_t dialogs_before = recorded_calls(tk(), "tk_getOpenFile").size();
        tk().call({window.file_tree, "selection", "set", make_tcl_list(c.chosen)});
        if (c.busy) window.set_busy(true);
        tk().call({"focus", "-force", window.file_tree});
        tk().call({"update"});
        tk().call({"event", "generate", window.file_tree, c.key, "-when", "now"});
        tk().call({"update"});

        EXPECT_EQ(window.running, c.run_started);
        if (!c.status.empty()) {
            EXPECT_EQ(window.status(), c.status);
        }
        if (c.run_started) {
            ASSERT_TRUE(pump_until(tk(), [&] { return !window.busy; }));
        }
        if (c.busy) window.set_busy(false);
        EXPECT_EQ(listed_names(*this), c.names);
        EXPECT_EQ(recorded_calls(tk(), "tk_getOpenFile").size() - dialogs_before, c.open_dialogs);
        if (!c.chosen_after.empty()) {
            EXPECT_EQ(tk().call({window.file_tree, "selection"}), c.chosen_after);
        }
        // An answer the key did not take must not reach the next case.
        tk().set("::standin::answers", "");
    }
}

// A right click on a row outside the selection chooses it and posts the menu; "Usuń z listy"
// takes that file off the list, and the comparison waits for a run, as its button does.
TEST_F(Keyboard, TheFileListsContextMenuRemovesTheFileClicked) {
    auto& window = open();
    add_files({folder.write("a.xml", "<x/>"), folder.write("b.xml", "<x/>"), folder.write("c.xml", "<x/>")});
    tk().call({window.file_tree, "selection", "set", "0"});
    tk().call({"update"});
    auto bbox = split_tcl_list(tk().call({window.file_tree, "bbox", "2"}));
    ASSERT_EQ(bbox.size(), 4u);
    const std::string x = std::to_string(std::stoi(bbox[0]) + 5), y = std::to_string(std::stoi(bbox[1]) + 5);
    tk().call({"event", "generate", window.file_tree, "<ButtonPress-3>", "-x", x, "-y", y});
    tk().call({"update"});

    EXPECT_EQ(tk().call({window.file_tree, "selection"}), "2");
    EXPECT_EQ(tk().call({"winfo", "ismapped", window.file_menu}), "1");
    EXPECT_EQ(tk().call({window.file_menu, "entrycget", "0", "-label"}), "Usuń z listy");
    EXPECT_EQ(tk().call({window.file_menu, "entrycget", "0", "-state"}), "normal");
    EXPECT_EQ(tk().call({window.file_menu, "entrycget", "1", "-label"}), "Porównaj z plikiem pierwotnym…");
    EXPECT_EQ(tk().call({window.file_menu, "entrycget", "1", "-state"}), "disabled");
    tk().call({"tk::MenuUnpost", window.file_menu});
    tk().call({window.file_menu, "invoke", "0"});
    tk().call({"update"});
    EXPECT_EQ(listed_names(*this), (std::vector<std::string>{"a.xml", "b.xml"}));
    EXPECT_EQ(window.status(), "Usunięto z listy 1 plik.");
}

}  // namespace
}  // namespace veltrona::testing
