#include "platform/temp_folder.h"

#include <io.h>
#include <windows.h>

#include <cstdlib>

namespace veltrona::platform {

std::vector<std::filesystem::path> temporary_folder_candidates() {
    std::vector<std::filesystem::path> candidates;
    for (const wchar_t* name : {L"TMP", L"TEMP", L"TMPDIR"}) {
        if (const wchar_t* value = ::_wgetenv(name); value != nullptr && *value != L'\0') candidates.emplace_back(value);
    }
    wchar_t system[MAX_PATH + 1];
    if (const DWORD length = ::GetTempPathW(MAX_PATH + 1, system); length > 0 && length <= MAX_PATH) {
        candidates.emplace_back(std::wstring(system, length));
    }
    return candidates;
}

// Windows knows only a read-only mark on folders; access is decided when a file is made.
bool writable_folder(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_directory(folder, error) && ::_waccess(folder.c_str(), 2) == 0;
}

}  // namespace veltrona::platform
