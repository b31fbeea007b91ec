/*
 * Shows one finding of a validated file in its own window and lets the user step through that
 * file's findings. The issue_* functions turn a finding into text; IssueDialog::show puts those
 * texts into labels, the excerpt and the diagnostics, and the copy command joins the same texts
 * for the clipboard. show_issue_dialog builds the window and the button bar, defines the Tcl
 * commands behind them and then calls show, which needs the bar in place. The commands share one
 * IssueDialog through a shared_ptr, so the dialog works on after the function has returned.
 * Closing the window empties the shared result, and each command that reads the result tests it
 * first.
 */
#include "validator/issue_dialog.h"

#include "validator/dialog_window.h"
#include "validator/typography.h"

#include <algorithm>
#include <memory>

namespace veltrona::validator {
namespace {

// A missing number becomes a dash, while a present 0 is still printed as "0".
std::string line_or_dash(const std::optional<long>& value) {
    return value ? std::to_string(*value) : "—";
}

// The lines of the file behind the finding, as an editor shows them: numbers, the finding's
// line highlighted, its value marked. The texts go in as words of a command, never as a
// script, so whatever the file holds stays text.
void show_excerpt(platform::TkInterpreter& root, const std::string& frame, const model::Excerpt& excerpt,
                  const model::Issue& issue, const Typography& fonts) {
    root.call({"ttk::frame", frame, "-padding", "18 0 18 10"});
    root.call({"ttk::label", frame + ".title", "-text", "Fragment pliku", "-anchor", "w", "-font",
               font_spec(fonts.body, 10, true), "-foreground", "#736d82"});
    root.call({"pack", frame + ".title", "-side", "top", "-anchor", "w", "-pady", "0 4"});
    const std::string text = frame + ".lines";
    // The widget is as high as the excerpt has lines, so it needs no vertical scrollbar. Lines
    // aren't wrapped, because wrapping would make one file line take several rows; long ones are
    // reached with the horizontal scrollbar.
    root.call({"text", text, "-wrap", "none", "-font", font_spec(fonts.mono, 10), "-height",
               std::to_string(excerpt.lines.size()), "-padx", "8", "-pady", "6", "-background", "#f6f5fa",
               "-borderwidth", "1", "-relief", "solid", "-xscrollcommand", frame + ".xscroll set"});
    root.call({"ttk::scrollbar", frame + ".xscroll", "-orient", "horizontal", "-command", text + " xview"});
    root.call({"pack", text, "-side", "top", "-fill", "x"});
    root.call({"pack", frame + ".xscroll", "-side", "top", "-fill", "x"});
    root.call({text, "tag", "configure", "number", "-foreground", "#8a8599"});
    // Tk ranks a tag above those made before it. "value" is configured after "hit", so the value's
    // colour wins where both lie on the same characters.
    root.call({text, "tag", "configure", "hit", "-background", "#fff0c2"});
    root.call({text, "tag", "configure", "value", "-background", "#f7c948"});
    std::size_t width = 1;
    for (const auto& line : excerpt.lines) width = std::max(width, std::to_string(line.number).size());
    for (const auto& line : excerpt.lines) {
        // A finding without a line number matches no line, so its excerpt has no highlight and no
        // marked value.
        const bool own = issue.line && line.number == *issue.line;
        const std::string line_tag = own ? "hit" : "";
        std::string number = std::to_string(line.number);
        number.insert(0, width - number.size(), ' ');
        root.call({text, "insert", "end", number + "  ", platform::make_tcl_list({"number", line_tag})});
        // The cut marks go in apart from the piece, so they don't shift the offsets that
        // value_in_line finds in the piece itself.
        if (line.piece.cut_before) root.call({text, "insert", "end", "…", line_tag});
        const std::string& piece = line.piece.text;
        // The value is looked for in the finding's own line alone; the same text in a neighbouring
        // line stays unmarked. The pair holds the start and the end of the value, with the end not
        // included.
        const auto value = own && issue.field_value ? model::value_in_line(piece, *issue.field_value) : std::nullopt;
        if (value) {
            // One insert with three text and tag pairs: before the value, the value, after it.
            // With the offsets 3 and 7 these are substr(0, 3), substr(3, 4) and substr(7). The
            // middle part keeps the line's tag beside its own.
            root.call({text, "insert", "end", piece.substr(0, value->first), line_tag,
                       piece.substr(value->first, value->second - value->first), platform::make_tcl_list({"value", line_tag}),
                       piece.substr(value->second), line_tag});
        } else {
            root.call({text, "insert", "end", piece, line_tag});
        }
        if (line.piece.cut_after) root.call({text, "insert", "end", "…", line_tag});
        // No newline follows the last line, which would otherwise add an empty row that the height
        // above doesn't count. The address comparison works because the loop takes references to
        // the vector's own elements. The newline carries the line's tag so that the highlight runs
        // on to the widget's right edge.
        if (&line != &excerpt.lines.back()) root.call({text, "insert", "end", "\n", line_tag});
    }
    // Disabled only after the inserts: Tk silently ignores an insert into a disabled text widget.
    root.call({text, "configure", "-state", "disabled"});
}

}  // namespace

std::string issue_account_caption(const model::Issue& issue) {
    if (issue.account_number.empty()) return {};
    std::string caption = "Konto: " + issue.account_number;
    if (!issue.account_name.empty()) caption += " — " + issue.account_name;
    return caption;
}

// The account in brackets is cut wherever it occurs, not just at the end of the message. With
// account 201-1, "Saldo (konto 201-1) jest ujemne" becomes "Saldo jest ujemne", while "(konto
// 201-10)" stays, as the closing bracket is part of the searched text.
std::string issue_display_description(const model::Issue& issue) {
    std::string text = issue.message;
    if (issue.account_number.empty()) return text;
    const std::string suffix = " (konto " + issue.account_number + ")";
    // After an erase the search goes on at the same position, where the following text has moved
    // up, so two occurrences in a row both go.
    for (auto at = text.find(suffix); at != std::string::npos; at = text.find(suffix, at)) text.erase(at, suffix.size());
    return text;
}

std::string issue_technical_details(const model::FileResult& file_result, const model::Issue& issue) {
    std::string text = "Plik: " + file_result.filename + "\n";
    if (!issue.field_path.empty()) text += "Pole XML: " + issue.field_path + "\n";
    // A missing value gives no line at all, but a value that is present and empty is shown as
    // "(puste)", so the two cases can be told apart.
    if (issue.field_value) text += "Błędna wartość: " + (issue.field_value->empty() ? "(puste)" : *issue.field_value) + "\n";
    text += "Wiersz: " + line_or_dash(issue.line) + "\n";
    text += "Kolumna: " + line_or_dash(issue.column) + "\n";
    text += "XPath: " + (issue.path.empty() ? std::string("—") : issue.path) + "\n";
    text += "Kod kontroli: " + issue.code + "\n";
    text += "\n";
    text += "Oryginalny komunikat techniczny:\n";
    text += issue.technical.empty() ? "Brak dodatkowych informacji technicznych." : issue.technical;
    return text;
}

std::string issue_caption_line(const model::Issue& issue) {
    std::string line = issue.line ? std::to_string(*issue.line) : "nieznany";
    return model::level_text(issue.level) + " · " + issue.category + " · wiersz " + line;
}

// Joins the texts that the dialog shows, made by the same functions, so the clipboard agrees with
// the window. The excerpt of the file isn't included. An empty account caption leaves no blank
// line behind.
std::string issue_copy_text(const model::FileResult& file_result, const model::Issue& issue) {
    std::string text = issue_caption_line(issue) + "\n";
    std::string account = issue_account_caption(issue);
    if (!account.empty()) text += account + "\n";
    text += issue_display_description(issue) + "\n\n" + issue_technical_details(file_result, issue);
    return text;
}

namespace {

// What one details dialog keeps: the result whose findings it walks and where it is. Its
// commands share it; the dialog's end lets go of the result, so a closed dialog holds no run.
struct IssueDialog {
    // Borrowed from the caller of show_issue_dialog, not owned.
    platform::TkInterpreter* root = nullptr;
    // Null once the window has been closed. The commands can outlive the window, so each one that
    // needs the result tests it before use.
    std::shared_ptr<const model::FileResult> result;
    std::size_t index = 0;
    std::string top;
    Typography fonts;

    // Both button paths are derived from `top`, which must be set before they are asked for.
    std::string previous_button() const { return top + ".commands.previous"; }
    std::string next_button() const { return top + ".commands.next"; }

    // Builds the caption, the account, the description, the excerpt and the diagnostics of the
    // finding at `index`, in place of those of the finding shown before.
    void show(std::size_t at) {
        // `at` must be a valid position in the findings and `result` must be set; nothing here
        // checks either. The callers test the range.
        index = at;
        const model::FileResult& file_result = *result;
        const model::Issue& issue = file_result.issues[index];
        // Tk refuses to make a widget under a path that is in use, so the old parts go before the
        // new ones take their names. Their children go with them. The button bar isn't in the list
        // and lives as long as the window.
        for (const char* part : {".header", ".excerpt", ".area"})
            if (root->call({"winfo", "exists", top + part}) == "1") root->call({"destroy", top + part});
        root->call({"wm", "title", top, "Szczegóły błędu — " + issue.category});

        const std::string header = top + ".header";
        root->call({"ttk::frame", header, "-padding", "18 15 18 12"});
        root->call({"grid", header, "-row", "0", "-column", "0", "-sticky", "ew"});
        root->call({"ttk::label", header + ".caption", "-text", issue_caption_line(issue), "-anchor", "w", "-font",
                    font_spec(fonts.body, 10, true), "-foreground", "#736d82"});
        root->call({"pack", header + ".caption", "-side", "top", "-anchor", "w"});
        std::string account = issue_account_caption(issue);
        if (!account.empty()) {
            root->call({"ttk::label", header + ".account", "-text", account, "-anchor", "w", "-justify", "left", "-font",
                        font_spec(fonts.heading, 12, true), "-foreground", "#2f2d5c", "-wraplength", "870"});
            root->call({"pack", header + ".account", "-side", "top", "-anchor", "w", "-pady", "9 0"});
        }
        root->call({"ttk::label", header + ".description", "-text", issue_display_description(issue), "-anchor", "w",
                    "-justify", "left", "-font", font_spec(fonts.body, 14, true), "-foreground", "#2f2d5c",
                    "-wraplength", "870"});
        root->call({"pack", header + ".description", "-side", "top", "-fill", "x", "-anchor", "w", "-pady", "10 1"});
        // The binding went with the old header, so each new header needs its own. The command
        // behind it is defined once, in show_issue_dialog.
        root->call({"bind", header, "<Configure>", dialog_command(top, "wrap") + " %w"});

        // A finding without an excerpt leaves grid row 1 empty, and an empty row takes no height.
        if (const model::Excerpt* excerpt = file_result.excerpt_of(issue); excerpt != nullptr && !excerpt->lines.empty()) {
            show_excerpt(*root, top + ".excerpt", *excerpt, issue, fonts);
            root->call({"grid", top + ".excerpt", "-row", "1", "-column", "0", "-sticky", "ew"});
        }

        const std::string area = top + ".area";
        root->call({"ttk::frame", area, "-padding", "18 0"});
        // Row 2 is the one that show_issue_dialog gives a weight, so the diagnostics take the
        // height that the window gains.
        root->call({"grid", area, "-row", "2", "-column", "0", "-sticky", "nsew"});
        const std::string text = area + ".text";
        root->call({"text", text, "-wrap", "word", "-font", font_spec(fonts.mono, 10), "-padx", "12", "-pady", "12",
                    "-background", "#ffffff", "-borderwidth", "1", "-relief", "solid", "-yscrollcommand",
                    area + ".vscroll set"});
        root->call({"ttk::scrollbar", area + ".vscroll", "-orient", "vertical", "-command", text + " yview"});
        root->call({"grid", text, "-row", "0", "-column", "0", "-sticky", "nsew"});
        root->call({"grid", area + ".vscroll", "-row", "0", "-column", "1", "-sticky", "ns"});
        root->call({"grid", "rowconfigure", area, "0", "-weight", "1"});
        root->call({"grid", "columnconfigure", area, "0", "-weight", "1"});
        root->call({text, "insert", "1.0", issue_technical_details(file_result, issue)});
        root->call({text, "configure", "-state", "disabled"});
        // Made again after the buttons, the parts would follow them in the Tab order: the
        // buttons go last again.
        root->call({"raise", top + ".commands"});

        // With three findings the last has index 2: 2 > 0 leaves "Poprzedni" on, and 2 + 1 < 3
        // fails, so "Następny" is off. A single finding turns both off.
        root->call({previous_button(), "configure", "-state", index > 0 ? "normal" : "disabled"});
        root->call({next_button(), "configure", "-state", index + 1 < file_result.issues.size() ? "normal" : "disabled"});
    }

    // Called with the header's new width. Of 930 pixels, 36 go to the padding on both sides and
    // 894 are left for the text; at 340 the lower bound of 320 applies. The account label is
    // missing for a finding without an account, and configuring a missing widget would be a Tcl
    // error.
    void wrap(int header_width) {
        int width = issue_wrap_width(header_width);
        for (const char* label : {".header.description", ".header.account"})
            if (root->call({"winfo", "exists", top + label}) == "1")
                root->call({top + label, "configure", "-wraplength", std::to_string(width)});
    }
};

}  // namespace

// `file_result` must not be null and `index` must point at one of its findings, since the first
// show uses both unchecked.
std::string show_issue_dialog(platform::TkInterpreter& root, std::shared_ptr<const model::FileResult> file_result,
                              std::size_t index, const std::optional<std::string>& icon) {
    // Each command below holds a copy of this pointer; together they keep the state alive after
    // this function ends.
    auto dialog = std::make_shared<IssueDialog>();
    dialog->root = &root;
    dialog->result = std::move(file_result);
    dialog->fonts = current_typography(root);
    const std::string top = open_dialog_window(root, "issue", "Szczegóły błędu", 930, 615, 640, 420, icon);
    dialog->top = top;
    // The grid's rows are the header (0), the excerpt (1), the diagnostics (2) and the buttons
    // (3). Just row 2 stretches; the others keep the height they ask for.
    root.call({"grid", "columnconfigure", top, "0", "-weight", "1"});
    root.call({"grid", "rowconfigure", top, "2", "-weight", "1"});

    const std::string commands = top + ".commands";
    root.call({"ttk::frame", commands, "-padding", "12 11"});
    root.call({"grid", commands, "-row", "3", "-column", "0", "-sticky", "ew"});
    root.call({"ttk::button", commands + ".close", "-text", "Zamknij", "-command", platform::make_tcl_list({"destroy", top})});
    root.call({"ttk::button", commands + ".copy", "-text", "Kopiuj szczegóły", "-command", dialog_command(top, "copy")});
    root.call({"ttk::button", dialog->previous_button(), "-text", "Poprzedni", "-command", dialog_command(top, "previous")});
    root.call({"ttk::button", dialog->next_button(), "-text", "Następny", "-command", dialog_command(top, "next")});
    // Packed from the right, the first button stands outermost: "Zamknij" at the edge and "Kopiuj
    // szczegóły" to its left. The Tab order follows the order of creation instead.
    root.call({"pack", commands + ".close", "-side", "right"});
    root.call({"pack", commands + ".copy", "-side", "right", "-padx", "0 8"});
    root.call({"pack", dialog->previous_button(), "-side", "left", "-padx", "0 8"});
    root.call({"pack", dialog->next_button(), "-side", "left"});

    root.define(dialog_command(top, "copy"), [dialog](const platform::TclWords&) {
        if (!dialog->result) return std::string();
        const std::string copy = issue_copy_text(*dialog->result, dialog->result->issues[dialog->index]);
        // Append adds to what this program already has on the clipboard, so it is cleared first.
        // The "--" ends the options, and a text starting with a dash is still taken as text.
        dialog->root->call({"clipboard", "clear"});
        dialog->root->call({"clipboard", "append", "--", copy});
        return std::string();
    });
    root.define(dialog_command(top, "previous"), [dialog](const platform::TclWords&) {
        // The range is tested here as well as by the button's state, because show itself doesn't
        // test it.
        if (dialog->result && dialog->index > 0) dialog->show(dialog->index - 1);
        return std::string();
    });
    root.define(dialog_command(top, "next"), [dialog](const platform::TclWords&) {
        if (dialog->result && dialog->index + 1 < dialog->result->issues.size()) dialog->show(dialog->index + 1);
        return std::string();
    });
    root.define(dialog_command(top, "wrap"), [dialog](const platform::TclWords& arguments) {
        if (arguments.size() == 1 && dialog->result) dialog->wrap(std::stoi(arguments[0]));
        return std::string();
    });
    // The toplevel's binding also sees its children go; only the dialog's own end counts.
    root.call({"bind", top, "<Destroy>", dialog_command(top, "closed") + " %W"});
    root.define(dialog_command(top, "closed"), [dialog](const platform::TclWords& arguments) {
        // Gives up this dialog's share of the result; other holders of the same pointer keep
        // theirs.
        if (arguments.size() == 1 && arguments[0] == dialog->top) dialog->result.reset();
        return std::string();
    });

    // Comes after the button bar is made, because show sets the state of its buttons and raises
    // it.
    dialog->show(index);
    bind_dialog_keys(root, top, commands + ".close", platform::make_tcl_list({"destroy", top}));
    return top;
}

}  // namespace veltrona::validator
