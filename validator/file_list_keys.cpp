// The main window by keyboard and mouse: Ctrl+O adds files, F5 starts the run, Delete and the
// file list's context menu take files off the list. Each calls the action its button calls, so
// the guards of the buttons hold for the keys too.

#include "platform/polish_plural.h"
#include "validator/main_window.h"

#include <algorithm>
#include <filesystem>

namespace veltrona::validator {

using platform::TclWords;

void App::bind_keys() {
    auto& tk = *root;
    // Bound on the main window, so they work wherever its focus is; the dialogs are windows of
    // their own and keep their keys.
    for (const char* key : {"<Control-Key-o>", "<Control-Key-O>"}) tk.call({"bind", ".", key, "::veltrona::add_files"});
    tk.call({"bind", ".", "<Key-F5>", "::veltrona::validate"});
    tk.call({"bind", file_tree, "<Key-Delete>", "::veltrona::remove_selected_files"});

    tk.call({"menu", file_menu, "-tearoff", "0"});
    tk.call({file_menu, "add", "command", "-label", "Usuń z listy", "-command", "::veltrona::remove_selected_files"});
    tk.call({file_menu, "add", "command", "-label", "Porównaj z plikiem pierwotnym…", "-command",
             "::veltrona::compare_with_original"});
    tk.call({"bind", file_tree, "<Button-3>", "::veltrona::file_menu %x %y %X %Y"});

    tk.define("::veltrona::remove_selected_files", [this](const TclWords&) {
        remove_selected_files();
        return std::string();
    });
    tk.define("::veltrona::file_menu", [this](const TclWords& arguments) {
        if (arguments.size() == 4)
            show_file_menu(std::stoi(arguments[0]), std::stoi(arguments[1]), std::stoi(arguments[2]),
                           std::stoi(arguments[3]));
        return std::string();
    });
}

void App::show_file_menu(int x, int y, int screen_x, int screen_y) {
    auto& tk = *root;
    // A right click on a row outside the selection chooses that row, as file managers do.
    const std::string row = tk.call({file_tree, "identify", "item", std::to_string(x), std::to_string(y)});
    if (row.empty()) return;
    auto selection = platform::split_tcl_list(tk.call({file_tree, "selection"}));
    if (std::find(selection.begin(), selection.end(), row) == selection.end()) {
        tk.call({file_tree, "selection", "set", row});
        tk.call({file_tree, "focus", row});
    }
    const bool file_row = cross_file_row(row) == nullptr;
    tk.call({file_menu, "entryconfigure", "0", "-state", !busy && file_row ? "normal" : "disabled"});
    tk.call({file_menu, "entryconfigure", "1", "-state",
             tk.call({compare_btn, "cget", "-state"}) == "normal" && file_row ? "normal" : "disabled"});
    tk.call({"tk_popup", file_menu, std::to_string(screen_x), std::to_string(screen_y)});
}

void App::remove_selected_files() {
    if (busy) return;
    std::vector<std::size_t> chosen;
    for (const auto& row : platform::split_tcl_list(root->call({file_tree, "selection"}))) {
        // The rows of checks across files belong to no single file.
        if (cross_file_row(row) != nullptr) continue;
        std::size_t index = std::stoul(row);
        if (index < files.size()) chosen.push_back(index);
    }
    if (chosen.empty()) return;
    std::sort(chosen.begin(), chosen.end());
    for (auto index = chosen.rbegin(); index != chosen.rend(); ++index)
        files.erase(files.begin() + static_cast<std::ptrdiff_t>(*index));
    // The rows are numbered by position in the list: they are made again, then filled in.
    root->call({file_tree, "delete", root->call({file_tree, "children", ""})});
    for (std::size_t index = 0; index < files.size(); ++index)
        root->call({file_tree, "insert", "", "end", "-id", std::to_string(index)});
    reset_results();
    // The row that took the place of the first one removed stays chosen, so that Delete can go on.
    if (!files.empty()) {
        const std::string next = std::to_string(std::min(chosen.front(), files.size() - 1));
        root->call({file_tree, "selection", "set", next});
        root->call({file_tree, "focus", next});
    }
    const auto removed = static_cast<std::int64_t>(chosen.size());
    set_status("Usunięto z listy " + platform::counted(removed, platform::kFiles) + ".");
}

}  // namespace veltrona::validator
