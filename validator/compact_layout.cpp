// A window too short for the full layout: the lists keep their rows by giving up the header
// band, the idle progress row, the findings' caption and the whole-message line, by less
// padding, and by rows that keep less room around their text. Whether the window is short is measured once, on the full
// layout with four rows in each list, so that the switch never feeds back on itself.
#include "validator/list_rows.h"
#include "validator/main_window.h"

#include <algorithm>

namespace veltrona::validator {
namespace {

// The full layout stays while each list shows four whole rows; the compact one keeps five.
constexpr const char* kRowsOfFullLayout = "4";
constexpr const char* kRowsKept = "5";

}  // namespace

void App::prepare_compact_layout() {
    auto& tk = *root;
    const std::string panes = ".outer.panes";
    auto requested = [&](const std::string& window) { return std::stoi(tk.call({"winfo", "reqheight", window})); };
    tk.call({"update", "idletasks"});
    // The split pane asks for what its panes asked for when it was built: the panes themselves
    // tell what four rows in each list need.
    const int others = requested(".") - requested(panes);
    const std::string file_rows = tk.call({file_tree, "cget", "-height"});
    const std::string issue_rows = tk.call({issue_tree, "cget", "-height"});
    tk.call({file_tree, "configure", "-height", kRowsOfFullLayout});
    tk.call({issue_tree, "configure", "-height", kRowsOfFullLayout});
    tk.call({"update", "idletasks"});
    const std::string sash = tk.call({"ttk::style", "lookup", "Sash", "-sashthickness"});
    full_layout_height_ = others + requested(panes + ".files") + requested(panes + ".issues") +
                          (sash.empty() ? 5 : std::stoi(sash));
    tk.call({file_tree, "configure", "-height", file_rows});
    tk.call({issue_tree, "configure", "-height", issue_rows});
    tk.define("::veltrona::fit_layout", [this](const platform::TclWords& arguments) {
        if (arguments.size() != 2 || arguments[0] != ".") return std::string();
        const int height = std::stoi(arguments[1]);
        set_compact(height < full_layout_height_);
        // A sash the user moved stays until the window's height changes.
        if (compact && height != compact_height_) root->call({"after", "idle", "::veltrona::share_panes"});
        compact_height_ = height;
        return std::string();
    });
    tk.define("::veltrona::share_panes", [this](const platform::TclWords&) {
        share_panes();
        return std::string();
    });
    tk.call({"bind", ".", "<Configure>", "::veltrona::fit_layout %W %h"});
    tk.define("::veltrona::fit_caption_row", [this](const platform::TclWords&) {
        fit_caption_row();
        return std::string();
    });
    tk.call({"bind", ".outer.options", "<Configure>", "::veltrona::fit_caption_row"});
}

// The panes keep their sash where the layout first put it, whatever they ask for later: in a
// compact window it goes where each list shows the rows it asks for (five), and the height
// left over is shared 3 : 2 as the panes' weights say. Before that the rows take the height
// that lets both lists keep their five rows, within the room a compact row may have around
// its text.
void App::share_panes() {
    if (!compact) return;
    auto& tk = *root;
    const std::string panes = ".outer.panes";
    auto height = [&](const std::string& option, const std::string& window) {
        return std::stoi(tk.call({"winfo", option, window}));
    };
    tk.call({"update", "idletasks"});
    const int total = height("height", panes);
    const int sash = total - height("height", panes + ".files") - height("height", panes + ".issues");
    const int rows = 2 * std::stoi(kRowsKept);
    const std::string row_font = tk.call({"ttk::style", "lookup", "Treeview", "-font"});
    const int row = std::stoi(tk.call({"ttk::style", "lookup", "Treeview", "-rowheight"}));
    const int others = height("reqheight", panes + ".files") + height("reqheight", panes + ".issues") - rows * row;
    const int fitted = fitted_compact_row_height(tk, row_font, (total - sash - others) / rows);
    if (fitted != row) {
        tk.call({"ttk::style", "configure", "Treeview", "-rowheight", std::to_string(fitted)});
        tk.call({"update", "idletasks"});
    }
    const int files = height("reqheight", panes + ".files");
    const int issues = height("reqheight", panes + ".issues");
    const int spare = total - sash - files - issues;
    const int position = spare >= 0 ? files + spare * 3 / 5 : (total - sash) * files / std::max(1, files + issues);
    tk.call({panes, "sashpos", "0", std::to_string(position)});
}

void App::set_compact(bool value) {
    if (value == compact) return;
    compact = value;
    auto& tk = *root;
    const std::string row_font = tk.call({"ttk::style", "lookup", "Treeview", "-font"});
    tk.call({"ttk::style", "configure", "Treeview", "-rowheight", std::to_string(list_row_height(tk, row_font, compact))});
    tk.call({"ttk::style", "configure", "Treeview.Heading", "-padding", compact ? "5 2" : "5 7"});
    // Buttons keep less room around their texts: three rows of them are less tall.
    tk.call({"ttk::style", "configure", "TButton", "-padding", compact ? "8 2" : "12 7"});
    tk.call({"ttk::style", "configure", "Accent.TButton", "-padding", compact ? "12 3" : "18 8"});
    tk.call({"ttk::style", "configure", "Brand.TCheckbutton", "-padding", compact ? "6 1" : "6 4"});
    // Equal requests: the room the lists lack is then shared by them as the panes' weights say.
    tk.call({file_tree, "configure", "-height", compact ? kRowsKept : "9"});
    tk.call({issue_tree, "configure", "-height", compact ? kRowsKept : "7"});
    // Less room above and below the window's content, its rows and the panes' lists.
    tk.call({".outer", "configure", "-padding", compact ? "20 2" : "20 12"});
    for (const auto& pane : {".outer.panes.files", ".outer.panes.issues"})
        tk.call({pane, "configure", "-padding", compact ? "8 2" : "8"});
    tk.call({"pack", "configure", ".outer.actions", "-pady", compact ? "0 3" : "0 7"});
    tk.call({"pack", "configure", ".outer.options", "-pady", compact ? "0 2" : "0 7"});
    tk.call({"pack", "configure", ".outer.panes", "-pady", compact ? "2 2" : "0 4"});
    tk.call({"pack", "configure", ".outer.reports", "-pady", compact ? "2 0" : "8 2"});
    tk.call({"pack", "configure", ".outer.status", "-pady", compact ? "2 0" : "5 0"});
    tk.call({"grid", "configure", ".outer.panes.issues.bar", "-pady", compact ? "0 2" : "0 5"});
    arrange_options_rows();
    if (compact) {
        tk.call({"pack", "forget", ".outer.header", ".outer.rule"});
        tk.call({"grid", "remove", issue_detail, ".outer.panes.issues.caption"});
    } else {
        tk.call({"pack", ".outer.header", "-side", "top", "-fill", "x", "-before", ".outer.actions"});
        tk.call({"pack", ".outer.rule", "-side", "top", "-fill", "x", "-pady", "2 8", "-after", ".outer.header"});
        tk.call({"grid", issue_detail, ".outer.panes.issues.caption"});
    }
    show_progress_row();
    // The buttons take their new padding when the toolkit is next idle; the rows that hold them
    // are measured again after that.
    tk.call({"after", "idle", "::veltrona::arrange_report_bar .outer.reports"});
    tk.call({"after", "idle", "::veltrona::fit_caption_row"});
}

// The full layout has the previous year's file and the check button on one row and the
// lists' caption under it. A compact window keeps the file's row to itself, so that its
// buttons stay whole, and puts the check button at the right end of the caption's row.
void App::arrange_options_rows() {
    auto& tk = *root;
    const std::string options = ".outer.options", previous = options + ".previous", caption = ".outer.caption";
    tk.call({"pack", "forget", previous, xsd_check, caption});
    tk.call({"grid", "forget", previous, xsd_check, caption});
    if (compact) {
        tk.call({"grid", previous, "-in", options, "-row", "0", "-column", "0", "-columnspan", "2", "-sticky", "ew",
                 "-pady", "0 3"});
        tk.call({"grid", caption, "-in", options, "-row", "1", "-column", "0", "-sticky", "ew"});
        tk.call({"grid", xsd_check, "-row", "1", "-column", "1", "-sticky", "e", "-padx", "12 0"});
        tk.call({"grid", "columnconfigure", options, "0", "-weight", "1"});
    } else {
        tk.call({"grid", "columnconfigure", options, "0", "-weight", "0"});
        tk.call({"pack", xsd_check, "-side", "right", "-padx", "12 0"});
        tk.call({"pack", previous, "-side", "left", "-fill", "x", "-expand", "1"});
        tk.call({"pack", caption, "-side", "top", "-fill", "x", "-pady", "8 4", "-after", options});
    }
    fit_caption_row();
}

// The caption's title gives way to the summary and the check button when the compact row
// can't hold all three.
void App::fit_caption_row() {
    auto& tk = *root;
    const std::string title = ".outer.caption.title";
    auto width = [&](const std::string& option, const std::string& window) {
        return std::stoi(tk.call({"winfo", option, window}));
    };
    const bool shown = tk.call({"winfo", "manager", title}) == "pack";
    bool wanted = true;
    if (compact) {
        const int needed = width("reqwidth", title) + 12 + width("reqwidth", ".outer.caption.summary") + 12 +
                           width("reqwidth", xsd_check);
        wanted = needed <= width("width", ".outer.options");
    }
    if (wanted == shown) return;
    if (wanted) {
        tk.call({"pack", title, "-side", "left", "-before", ".outer.caption.summary"});
    } else {
        tk.call({"pack", "forget", title});
    }
}

// The report buttons on one row while it is wide enough, else the last two on a second row
// under the first; the privacy note at the right end of the last row while it fits there.
void App::arrange_report_bar(int width) {
    auto& tk = *root;
    const std::string reports = ".outer.reports", second = reports + ".second", privacy = reports + ".privacy";
    auto requested = [&](const std::string& window) { return std::stoi(tk.call({"winfo", "reqwidth", window})); };
    constexpr int kGap = 6, kNoteGap = 12;
    const int first_row = requested(report_btn) + kGap + requested(open_btn);
    const int moved = requested(compare_btn) + kGap + requested(workbook_btn);
    const bool two_rows = first_row + kGap + moved > width;
    const int last_row = two_rows ? moved : first_row + kGap + moved;
    const bool note = last_row + kNoteGap + requested(privacy) <= width;
    if (two_rows == (report_rows_ == 2) && note == privacy_shown_) return;
    report_rows_ = two_rows ? 2 : 1;
    privacy_shown_ = note;
    tk.call({"pack", "forget", compare_btn, workbook_btn, privacy, second});
    const std::string row = two_rows ? second : reports;
    if (two_rows) tk.call({"pack", second, "-side", "bottom", "-fill", "x", "-pady", "4 0", "-before", report_btn});
    tk.call({"pack", compare_btn, "-in", row, "-side", "left", "-padx", two_rows ? "0 0" : "6 0"});
    tk.call({"pack", workbook_btn, "-in", row, "-side", "left", "-padx", "6 0"});
    if (note) tk.call({"pack", privacy, "-in", row, "-side", "right"});
    // Made after them, the second row's frame would cover them.
    for (const auto& widget : {compare_btn, workbook_btn, privacy}) tk.call({"raise", widget});
}

void App::show_progress_row() {
    auto& tk = *root;
    const bool shown = tk.call({"winfo", "manager", ".outer.progress"}) == "pack";
    const bool wanted = !compact || running;
    if (wanted == shown) return;
    if (wanted) {
        tk.call({"pack", ".outer.progress", "-side", "bottom", "-fill", "x", "-pady", "6 0", "-after", ".outer.reports"});
    } else {
        tk.call({"pack", "forget", ".outer.progress"});
    }
}

}  // namespace veltrona::validator
