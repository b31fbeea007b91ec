/*
 * Looks up folders through the wide-character environment and the Windows API, so that letters
 * outside the system's code page survive. home_folder and program_folder fall back to the current
 * folder.
 */
#include "platform/user_folders.h"

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace veltrona::platform {

std::filesystem::path home_folder() {
    if (const wchar_t* home = ::_wgetenv(L"USERPROFILE"); home != nullptr && *home != L'\0') return home;
    return std::filesystem::current_path();
}

std::optional<std::filesystem::path> environment_folder(const char* name) {
    const wchar_t* value = ::_wgetenv(std::wstring(name, name + std::char_traits<char>::length(name)).c_str());
    if (value == nullptr || *value == L'\0') return std::nullopt;
    return std::filesystem::path(value);
}

std::filesystem::path program_folder() {
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return std::filesystem::current_path();
        // A length equal to the buffer's size means the name was cut off, so the buffer doubles
        // (260, 520, 1040) until the name fits with its terminator.
        if (length < name.size()) return std::filesystem::path(std::wstring(name.data(), length)).parent_path();
        name.resize(name.size() * 2);
    }
}

}  // namespace veltrona::platform
