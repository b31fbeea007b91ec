#include "platform/browser.h"

#include "platform/windows_text.h"

#include <windows.h>

#include <shellapi.h>

namespace veltrona::platform {

// The address goes to the program Windows has for it (the default browser for a file://
// address); `program` names no program here. ShellExecuteW answers at once, so a browser
// that starts and then fails is not seen: `on_failure` is never called.
bool open_in_browser(const std::string& uri, std::function<void(int status)> /*on_failure*/,
                     const std::string& /*program*/) {
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", wide_text(uri).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

}  // namespace veltrona::platform
