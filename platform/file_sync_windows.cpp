/*
 * Flushes single files and folders to disk through Win32 handles that are closed before each
 * function returns. A file's failure is translated from the Windows error to an errno value and
 * thrown with the path; a folder's failure is ignored.
 */
#include "platform/file_sync.h"

#include "platform/utf8_path.h"
#include "platform/windows_text.h"

#include <windows.h>

#include <system_error>

namespace veltrona::platform {
namespace {

namespace fs = std::filesystem;

// A handle of `path` that may flush it; folders open with backup semantics.
HANDLE open_to_flush(const fs::path& path, bool folder) {
    // FlushFileBuffers needs write access, hence GENERIC_WRITE though nothing is written. Full
    // sharing lets other open handles of the file coexist with this one.
    return ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, folder ? FILE_FLAG_BACKUP_SEMANTICS : FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

void sync_file(const fs::path& path) {
    const HANDLE file = open_to_flush(path, false);
    if (file == INVALID_HANDLE_VALUE) {
        throw std::system_error(errno_of_windows_error(::GetLastError()), std::generic_category(), utf8_of(path));
    }
    const bool flushed = ::FlushFileBuffers(file) != 0;
    // Read before CloseHandle, which may overwrite the thread's last error.
    const DWORD error = ::GetLastError();
    ::CloseHandle(file);
    if (!flushed) throw std::system_error(errno_of_windows_error(error), std::generic_category(), utf8_of(path));
}

void sync_folder(const fs::path& folder) noexcept {
    const HANDLE handle = open_to_flush(folder.empty() ? fs::path(L".") : folder, true);
    if (handle == INVALID_HANDLE_VALUE) return;
    ::FlushFileBuffers(handle);
    ::CloseHandle(handle);
}

}  // namespace veltrona::platform
