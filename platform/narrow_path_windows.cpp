/*
 * Tries the folder's name as given first, and its short name only when that does not convert; both
 * must pass the same lossless conversion.
 */
#include "platform/narrow_path.h"

#include <windows.h>

#include <string>

namespace veltrona::platform {
namespace {

// The name in the system's code page, when every character has its own place there.
std::optional<std::string> in_code_page(const std::wstring& name) {
    // WideCharToMultiByte fails on zero length, so an empty name is answered here.
    if (name.empty()) return std::string();
    BOOL lost = FALSE;
    // Without WC_NO_BEST_FIT_CHARS, "Ł" could become "L" with lost still FALSE, naming another
    // folder.
    const int length = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.data(), static_cast<int>(name.size()),
                                             nullptr, 0, nullptr, &lost);
    if (length <= 0 || lost) return std::nullopt;
    std::string narrow(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.data(), static_cast<int>(name.size()), narrow.data(),
                          length, nullptr, &lost);
    if (lost) return std::nullopt;
    return narrow;
}

}  // namespace

std::optional<std::string> narrow_folder_name(const std::filesystem::path& folder) {
    const std::wstring full = folder.wstring();
    if (auto narrow = in_code_page(full)) return narrow;
    const DWORD needed = ::GetShortPathNameW(full.c_str(), nullptr, 0);
    if (needed == 0) return std::nullopt;
    std::wstring short_name(needed, L'\0');
    const DWORD length = ::GetShortPathNameW(full.c_str(), short_name.data(), needed);
    // needed counts the ending null, length does not: 12 then 11 is success.
    if (length == 0 || length >= needed) return std::nullopt;
    short_name.resize(length);
    // Parts without a short name come back long, so letters outside the code page can remain.
    return in_code_page(short_name);
}

}  // namespace veltrona::platform
