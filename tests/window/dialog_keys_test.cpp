// The dialogs by keyboard: each takes the focus on its default button when it opens, Escape
// closes it and Enter does what its default button does.
#include "window/window_fixture.h"

#include "support/raw_finding.h"
#include "validator/issue_dialog.h"
#include "validator/update_dialog.h"

namespace veltrona::testing {
namespace {

namespace fs = std::filesystem;

using DialogKeys = WindowTest;

TEST_F(DialogKeys, EscapeClosesEnterConfirmsAndTheDialogHasTheFocus) {
    auto& window = open();
    auto result = std::make_shared<model::FileResult>((folder.path() / "plik.xml").string());
    add_raw_finding(*result, model::LEVEL_ERROR, "Salda", "SUMA", "Suma się nie zgadza.", {.line = 7});
    const updates::UpdateInfo update{.current_version = "3.0.2", .latest_version = "3.1.0",
                                     .release_notes = "Nowe kontrole."};
    auto issue_dialog = [&] { return validator::show_issue_dialog(tk(), result, 0, window.app_icon); };
    auto update_dialog = [&] { return validator::show_update_dialog(tk(), update, window.app_icon, refused_connection()); };
    struct Case {
        const char* name;
        std::function<std::string()> open;
        std::string default_button;  // below the dialog's path
        const char* key;
        bool closes;
        std::size_t save_dialogs;  // the update dialog's Enter asks where to save the package
    };
    const Case cases[] = {
        {"details, Escape", issue_dialog, ".commands.close", "<Key-Escape>", true, 0},
        {"details, Enter is Zamknij", issue_dialog, ".commands.close", "<Key-Return>", true, 0},
        {"details, keypad Enter", issue_dialog, ".commands.close", "<Key-KP_Enter>", true, 0},
        {"update, Escape is Później", update_dialog, ".footer.buttons.download", "<Key-Escape>", true, 0},
        {"update, Enter is Pobierz ZIP", update_dialog, ".footer.buttons.download", "<Key-Return>", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tk().call({"focus", "-force", window.file_tree});
        tk().call({"update"});
        const std::size_t saves_before = recorded_calls(tk(), "tk_getSaveFile").size();
        const std::string dialog = c.open();
        tk().call({"update"});
        EXPECT_EQ(tk().call({"focus"}), dialog + c.default_button);
        EXPECT_EQ(tk().call({dialog + c.default_button, "cget", "-default"}), "active");

        tk().call({"event", "generate", tk().call({"focus"}), c.key, "-when", "now"});
        tk().call({"update"});
        EXPECT_EQ(tk().call({"winfo", "exists", dialog}), c.closes ? "0" : "1");
        // No answer from the save dialog: nothing is downloaded.
        EXPECT_EQ(recorded_calls(tk(), "tk_getSaveFile").size() - saves_before, c.save_dialogs);
        if (!c.closes) tk().call({"destroy", dialog});
    }
}

// The list with the keyboard's focus shows its current row apart from a chosen row of a list
// without it, in both lists.
TEST_F(DialogKeys, TheListWithTheFocusShowsItsRowApart) {
    auto& window = open();
    for (const std::string& tree : {window.file_tree, window.issue_tree}) {
        SCOPED_TRACE(tree);
        auto background = [&](const std::string& states) {
            return tk().call({"ttk::style", "lookup", tk().call({tree, "cget", "-style"}).empty()
                                                          ? "Treeview"
                                                          : tk().call({tree, "cget", "-style"}),
                              "-background", states});
        };
        tk().call({"focus", "-force", tree});
        tk().call({"update"});
        // The widget's own state while it has the focus, with the row's "selected".
        const std::string focused_states = "selected " + tk().call({tree, "state"});
        ASSERT_NE(tk().call({tree, "state"}).find("focus"), std::string::npos);
        EXPECT_NE(background(focused_states), background("selected"));
        EXPECT_NE(background("focus"), background(""));
    }
}

}  // namespace
}  // namespace veltrona::testing
