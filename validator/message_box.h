#pragma once
// The toolkit's standard message box, owned by a window.

#include "platform/tk_interpreter.h"

#include <string>

namespace veltrona::validator {

// `icon` is "info", "warning" or "error". Returns when the user has closed the box.
inline void message_box(platform::TkInterpreter& tk, const std::string& parent, const std::string& icon,
                        const std::string& title, const std::string& message) {
    tk.call({"tk_messageBox", "-parent", parent, "-icon", icon, "-type", "ok", "-title", title, "-message", message});
}

}  // namespace veltrona::validator
