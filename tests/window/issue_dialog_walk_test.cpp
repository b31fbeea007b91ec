// The details dialog walks the findings of its file: "Poprzedni" and "Następny" show the
// neighbouring finding in place, and are disabled at the ends of the list.
#include "window/window_fixture.h"

#include "support/raw_finding.h"

namespace veltrona::testing {
namespace {

using platform::split_tcl_list;

using IssueDialogWalk = WindowTest;

// One dialog stays open for the whole test. The steps run in table order, and each starts from the
// finding the step before left on show, so moving or dropping a row changes what the later rows
// must expect.
TEST_F(IssueDialogWalk, PoprzedniAndNastepnyWalkTheFindingsOfTheFile) {
    auto& window = open();
    add_files({folder.write("plik.xml", "<x/>")});
    auto result = std::make_shared<model::FileResult>((folder.path() / "plik.xml").string());
    add_raw_finding(*result, model::LEVEL_ERROR, "Salda", "S1", "Pierwszy komunikat.", {.line = 7});
    add_raw_finding(*result, model::LEVEL_WARNING, "Zapisy", "Z1", "Drugi komunikat.",
                    {.line = 12, .account_number = "201-1"});
    add_raw_finding(*result, model::LEVEL_ERROR, "RPD", "R1", "Trzeci komunikat.", {.line = 30});
    window.update_file_result(0, result);
    // Choosing the file comes before choosing a finding: row "0" of the issue list is there to
    // select only once the file's result is on show.
    tk().call({window.file_tree, "selection", "set", "0"});
    tk().call({"update"});
    tk().call({window.issue_tree, "selection", "set", "0"});
    window.open_issue_details();
    tk().call({"update"});
    std::string dialog;
    // The dialog's full path isn't fixed here, so it is found by its prefix among the children of
    // the main window.
    for (const auto& child : split_tcl_list(tk().call({"winfo", "children", "."})))
        if (child.rfind(".issue", 0) == 0) dialog = child;
    ASSERT_FALSE(dialog.empty());
    const std::string previous = dialog + ".commands.previous", next = dialog + ".commands.next";
    EXPECT_EQ(tk().call({previous, "cget", "-text"}), "Poprzedni");
    EXPECT_EQ(tk().call({next, "cget", "-text"}), "Następny");

    struct Step {
        std::string press;  // empty: as opened
        std::string title, caption, description, account;
        bool previous_enabled, next_enabled;
    };
    // The third press of "next" comes at the last finding, so its row repeats the one before:
    // title, caption and button states must all stay as they were.
    const Step steps[] = {
        {"", "Szczegóły błędu — Salda", "BŁĄD · Salda · wiersz 7", "Pierwszy komunikat.", "", false, true},
        {next, "Szczegóły błędu — Zapisy", "OSTRZEŻENIE · Zapisy · wiersz 12", "Drugi komunikat.", "Konto: 201-1",
         true, true},
        {next, "Szczegóły błędu — RPD", "BŁĄD · RPD · wiersz 30", "Trzeci komunikat.", "", true, false},
        {next, "Szczegóły błędu — RPD", "BŁĄD · RPD · wiersz 30", "Trzeci komunikat.", "", true, false},
        {previous, "Szczegóły błędu — Zapisy", "OSTRZEŻENIE · Zapisy · wiersz 12", "Drugi komunikat.",
         "Konto: 201-1", true, true},
        {previous, "Szczegóły błędu — Salda", "BŁĄD · Salda · wiersz 7", "Pierwszy komunikat.", "", false, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.press + " → " + step.description);
        // A disabled button does nothing when invoked, as a click on it does nothing.
        if (!step.press.empty()) tk().call({step.press, "invoke"});
        tk().call({"update"});
        EXPECT_EQ(tk().call({"wm", "title", dialog}), step.title);
        EXPECT_EQ(tk().call({dialog + ".header.caption", "cget", "-text"}), step.caption);
        EXPECT_EQ(tk().call({dialog + ".header.description", "cget", "-text"}), step.description);
        // The account label must come and go with the finding: it is absent for the first, present
        // for the second with 201-1, and absent again after walking on or back.
        EXPECT_EQ(tk().call({"winfo", "exists", dialog + ".header.account"}), step.account.empty() ? "0" : "1");
        if (!step.account.empty()) {
            EXPECT_EQ(tk().call({dialog + ".header.account", "cget", "-text"}), step.account);
        }
        const std::string details = tk().call({dialog + ".area.text", "get", "1.0", "end-1c"});
        // The line number is the caption's last word: "BŁĄD · Salda · wiersz 7" gives "7", so the
        // text must hold "Wiersz: 7" and a line break. The break keeps 7 from matching 70.
        EXPECT_NE(details.find("Wiersz: " + step.caption.substr(step.caption.rfind(' ') + 1) + "\n"), std::string::npos);
        EXPECT_EQ(enabled(previous), step.previous_enabled);
        EXPECT_EQ(enabled(next), step.next_enabled);
        // "Kopiuj szczegóły" copies the finding shown.
        tk().call({dialog + ".commands.copy", "invoke"});
        // rfind from position 0 matches only at the start, so the copied text must begin with the
        // caption as a line of its own.
        EXPECT_EQ(tk().call({"clipboard", "get"}).rfind(step.caption + "\n", 0), 0u);
    }
    screenshot(dialog, "issue_details_walk.png");
    // The keys still close it after the walk, and the closed dialog holds the result no more.
    const long held_open = result.use_count();
    // Escape goes to whichever widget has the focus after the walk, not to a chosen one. The count
    // taken just before must then fall by exactly one, the dialog's share.
    tk().call({"event", "generate", tk().call({"focus"}), "<Key-Escape>", "-when", "now"});
    tk().call({"update"});
    EXPECT_EQ(tk().call({"winfo", "exists", dialog}), "0");
    EXPECT_EQ(result.use_count(), held_open - 1);
}

}  // namespace
}  // namespace veltrona::testing
