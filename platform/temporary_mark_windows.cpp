/*
 * Deletes the marking stream of an open file, first asking for the file's path because the stream
 * is deleted by name.
 */
#include "platform/temporary_mark.h"

#include <io.h>
#include <windows.h>

#include <string>
#include <vector>

namespace veltrona::platform {

void clear_own_temporary_mark(int fd) noexcept {
    // The alternate data stream mark_own_temporary writes (leftovers_windows.cpp).
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) return;
    std::vector<wchar_t> name(MAX_PATH);
    DWORD length = 0;
    for (;;) {
        length = ::GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()), 0);
        if (length == 0) return;
        // Success returns the length without the terminator, a short buffer the size with it: for
        // 300 characters, 260 places give 301, and the retry has 302.
        if (length < name.size()) break;
        name.resize(length + 1);
    }
    ::DeleteFileW((std::wstring(name.data(), length) + L":veltrona.temporary").c_str());
}

}  // namespace veltrona::platform
