// A window too short for the full layout: the lists keep their rows by giving up the header
// band, the idle progress row and the whole-message line, by less padding, and by rows that
// keep less room around their text. Whether the window is short is measured once, on the full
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
}

// The panes keep their sash where the layout first put it, whatever they ask for later: in a
// compact window it goes where each list shows the rows it asks for (five), and the height
// left over is shared 3 : 2 as the panes' weights say.
void App::share_panes() {
    if (!compact) return;
    auto& tk = *root;
    const std::string panes = ".outer.panes";
    auto height = [&](const std::string& option, const std::string& window) {
        return std::stoi(tk.call({"winfo", option, window}));
    };
    const int files = height("reqheight", panes + ".files");
    const int issues = height("reqheight", panes + ".issues");
    const int total = height("height", panes);
    const int sash = total - height("height", panes + ".files") - height("height", panes + ".issues");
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
    tk.call({"ttk::style", "configure", "Treeview.Heading", "-padding", compact ? "5 3" : "5 7"});
    // Equal requests: the room the lists lack is then shared by them as the panes' weights say.
    tk.call({file_tree, "configure", "-height", compact ? kRowsKept : "9"});
    tk.call({issue_tree, "configure", "-height", compact ? kRowsKept : "7"});
    // Less room above and below the window's content and the panes' lists.
    tk.call({".outer", "configure", "-padding", compact ? "20 4" : "20 12"});
    for (const auto& pane : {".outer.panes.files", ".outer.panes.issues"})
        tk.call({pane, "configure", "-padding", compact ? "8 4" : "8"});
    if (compact) {
        tk.call({"pack", "forget", ".outer.header", ".outer.rule"});
        tk.call({"grid", "remove", issue_detail});
    } else {
        tk.call({"pack", ".outer.header", "-side", "top", "-fill", "x", "-before", ".outer.actions"});
        tk.call({"pack", ".outer.rule", "-side", "top", "-fill", "x", "-pady", "2 8", "-after", ".outer.header"});
        tk.call({"grid", issue_detail});
    }
    show_progress_row();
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
