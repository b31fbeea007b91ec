/*
 * Opens a Tk toplevel and gives it its keys by sending Tcl commands through the caller's
 * interpreter; the path returned by the first function is the `dialog` argument of the second.
 */
#include "validator/dialog_window.h"

namespace veltrona::validator {

std::string open_dialog_window(platform::TkInterpreter& root, const std::string& kind, const std::string& title,
                               int width, int height, int min_width, int min_height,
                               const std::optional<std::string>& icon) {
    // The counter lives in the interpreter and is shared by the kinds of dialog: when it stands at
    // 2, "issue" gives ".issue3", so two open dialogs of one kind have different paths.
    std::string number = root.call({"incr", "::veltrona::dialog_count"});
    std::string top = "." + kind + number;
    root.call({"toplevel", top});
    root.call({"wm", "transient", top, "."});
    root.call({"wm", "title", top, title});
    root.call({"wm", "geometry", top, std::to_string(width) + "x" + std::to_string(height)});
    root.call({"wm", "minsize", top, std::to_string(min_width), std::to_string(min_height)});
    if (icon) {
        try {
            root.call({"wm", "iconphoto", top, *icon});
        } catch (const platform::TclError&) {
            // A dialog without the icon is still a working dialog.
        }
    }
    return top;
}

void bind_dialog_keys(platform::TkInterpreter& root, const std::string& dialog, const std::string& default_button,
                      const std::string& close_command) {
    // This changes how the button is drawn; the Enter bindings below do the invoking.
    root.call({default_button, "configure", "-default", "active"});
    // On the dialog's own window, so that the keys work wherever its focus is.
    root.call({"bind", dialog, "<Key-Escape>", close_command});
    // Built as a Tcl list, the script keeps the button's path one word.
    for (const char* key : {"<Key-Return>", "<Key-KP_Enter>"})
        root.call({"bind", dialog, key, platform::make_tcl_list({default_button, "invoke"})});
    root.call({"focus", "-force", default_button});
}

}  // namespace veltrona::validator
