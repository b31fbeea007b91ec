// The details of a finding show the file's lines behind it: numbered, the finding's line
// highlighted, its value marked, whatever the lines hold.
#include "window/window_fixture.h"

#include "support/raw_finding.h"

#include "pipeline/pipeline.h"

namespace veltrona::testing {
namespace {

namespace fs = std::filesystem;
using platform::make_tcl_list;
using platform::split_tcl_list;

// Adds the two helpers the tests below share. Both read and drive the widgets through Tcl
// commands, so the tests compare what Tk holds on screen.
class ExcerptDialog : public WindowTest {
protected:
    // Lists `result` as the window's only file and opens the details of its first finding.
    std::string open_first_finding(validator::App& window, const fs::path& file,
                                   std::shared_ptr<const model::FileResult> result) {
        // Queued before the press, because pressing the button is what asks for the file.
        queue_answer(tk(), "tk_getOpenFile", make_tcl_list({file.string()}));
        press(window.add_files_btn);
        // Puts the result in by hand at index 0, the row just added, so a test can show a finding
        // that no validation has to produce. The list must be empty beforehand.
        window.update_file_result(0, std::move(result));
        tk().call({window.file_tree, "selection", "set", "0"});
        // Tk reports a changed selection through its event queue. Until that is handled the issue
        // list may not have its row "0" to select.
        tk().call({"update"});
        tk().call({window.issue_tree, "selection", "set", "0"});
        // Tk hands a generated key to the widget with the focus, so the list must hold it first,
        // and `-when now` handles the key before the call returns.
        tk().call({"focus", "-force", window.issue_tree});
        tk().call({"event", "generate", window.issue_tree, "<Key-Return>", "-when", "now"});
        tk().call({"update"});
        // Only direct children of "." are listed, so ".outer.panes.issues" cannot match. An empty
        // result means no dialog opened, which callers check first.
        for (const auto& child : split_tcl_list(tk().call({"winfo", "children", "."})))
            if (child.rfind(".issue", 0) == 0) return child;
        return {};
    }

    // Tk gives the ranges as a flat list of start, end, start, end. The pieces are joined with
    // nothing between them, so three numbered lines give "25  26  27  ".
    std::string tagged(const std::string& text, const std::string& tag) {
        const auto ranges = split_tcl_list(tk().call({text, "tag", "ranges", tag}));
        std::string joined;
        for (std::size_t i = 0; i + 1 < ranges.size(); i += 2) joined += tk().call({text, "get", ranges[i], ranges[i + 1]});
        return joined;
    }
};

TEST_F(ExcerptDialog, TheExampleWithErrorsShowsTheLinesAroundItsFirstFinding) {
    auto& window = open();
    const fs::path file = folder.write("przyklad_z_bledami.xml", example_text("przyklad_z_bledami.xml"));
    auto result = std::make_shared<model::FileResult>(pipeline::validate_file(file, official_schema()));
    const std::string dialog = open_first_finding(window, file, result);
    ASSERT_FALSE(dialog.empty());
    const std::string lines = dialog + ".excerpt.lines";
    ASSERT_EQ(tk().call({"winfo", "exists", lines}), "1");
    EXPECT_EQ(tk().call({lines, "get", "1.0", "end-1c"}),
              "25      <tns:IdentyfikatorPodmiotu>\n"
              "26        <etd:NIP>123456789</etd:NIP>\n"
              "27        <etd:PelnaNazwa>Drukarnia Wisła Sp. z o.o.</etd:PelnaNazwa>");
    // The highlight takes in the line number and the line break, not just the XML.
    EXPECT_EQ(tagged(lines, "hit"), "26        <etd:NIP>123456789</etd:NIP>\n");
    EXPECT_EQ(tagged(lines, "value"), "123456789");
    EXPECT_EQ(tagged(lines, "number"), "25  26  27  ");
    EXPECT_EQ(tk().call({lines, "cget", "-state"}), "disabled");
    screenshot(dialog, "issue_dialog_excerpt.png");
}

TEST_F(ExcerptDialog, HostileLinesStayText) {
    auto& window = open();
    const fs::path file = folder.write("wrogi.xml", "<a/>");
    auto result = std::make_shared<model::FileResult>(file.string());
    // Holds what Tcl would run or substitute in a script: a bracketed command, a variable, a brace
    // whose partner is escaped, and a control character.
    const std::string hostile = "<b>[exec touch zrobione] $env(HOME) {\\} </script>\x01</b>";
    add_raw_finding(*result, model::LEVEL_ERROR, "XML", "NIEPOPRAWNY_XML", "Zły znacznik.",
                    {.line = 1, .column = 4, .field_value = std::string("[exec touch zrobione]")});
    // The key {1, 4} repeats the line and column of the finding above, which ties the two
    // together. The text expected below ends in "…" and has none in front.
    result->excerpts[{1, 4}] = model::Excerpt{{{1, platform::LinePiece{hostile, false, true}}}};
    const std::string dialog = open_first_finding(window, file, result);
    ASSERT_FALSE(dialog.empty());
    const std::string lines = dialog + ".excerpt.lines";
    EXPECT_EQ(tk().call({lines, "get", "1.0", "end-1c"}), "1  " + hostile + "…");
    EXPECT_EQ(tagged(lines, "value"), "[exec touch zrobione]");
    // Had the brackets been evaluated, `touch` would have left this file in the working directory.
    EXPECT_FALSE(fs::exists(fs::current_path() / "zrobione"));
}

// The finding has neither line nor column and the result no excerpts. The dialog must still open,
// with the excerpt frame absent and not merely empty.
TEST_F(ExcerptDialog, AFindingWithoutLinesHasNoExcerpt) {
    auto& window = open();
    const fs::path file = folder.write("plik.xml", "<a/>");
    auto result = std::make_shared<model::FileResult>(file.string());
    add_raw_finding(*result, model::LEVEL_WARNING, "PLIK", "BRAK", "Bez miejsca w pliku.");
    const std::string dialog = open_first_finding(window, file, result);
    ASSERT_FALSE(dialog.empty());
    EXPECT_EQ(tk().call({"winfo", "exists", dialog + ".excerpt"}), "0");
}

}  // namespace
}  // namespace veltrona::testing
