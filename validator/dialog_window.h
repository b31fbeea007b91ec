#pragma once
// A new top-level window for a dialog, tied to the main window.

#include "platform/tk_interpreter.h"

#include <optional>
#include <string>

namespace veltrona::validator {

// Creates ".{kind}{n}" (n counts the dialogs of this window), transient for ".", with
// its title, size and minimum size and the main window's icon image when there is one.
// Returns its path.
std::string open_dialog_window(platform::TkInterpreter& root, const std::string& kind, const std::string& title,
                               int width, int height, int min_width, int min_height,
                               const std::optional<std::string>& icon);

// Makes the dialog answer the keyboard as dialogs do: Escape runs `close_command`, Enter and the
// keypad's Enter invoke `default_button` (a disabled button does nothing), and the dialog takes
// the focus on that button. Call it once the button exists.
void bind_dialog_keys(platform::TkInterpreter& root, const std::string& dialog, const std::string& default_button,
                      const std::string& close_command);

// A command name of the dialog: "::veltrona::issue3_copy" for ".issue3" and "copy".
inline std::string dialog_command(const std::string& dialog, const std::string& name) {
    return "::veltrona::" + dialog.substr(1) + "_" + name;
}

}  // namespace veltrona::validator
