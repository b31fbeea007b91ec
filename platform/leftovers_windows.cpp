#include "platform/leftovers.h"
#include "platform/temporary_mark.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <system_error>
#include <vector>

namespace veltrona::platform {
namespace {

namespace fs = std::filesystem;

// The mark is an alternate data stream of the file or folder. A writer holds its temporary
// by keeping it open without letting others delete it, which Windows enforces; a killed
// writer's handles close with it.
constexpr const wchar_t* MARK_STREAM = L":veltrona.temporary";

std::wstring final_name(HANDLE handle) {
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()), 0);
        if (length == 0) return {};
        if (length < name.size()) return std::wstring(name.data(), length);
        name.resize(length + 1);
    }
}

bool carries_mark(const fs::path& path) {
    const HANDLE stream = ::CreateFileW((path.wstring() + MARK_STREAM).c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (stream == INVALID_HANDLE_VALUE) return false;
    char value[2] = {};
    DWORD got = 0;
    const bool read = ::ReadFile(stream, value, sizeof value, &got, nullptr) != 0;
    ::CloseHandle(stream);
    return read && got == 1 && value[0] == '1';
}

// Opened alone, or nothing when another handle of it is open: then someone works with it.
HANDLE open_alone(const fs::path& path) {
    return ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

}  // namespace

void remove_if_abandoned(const fs::path& path) noexcept {
    const HANDLE handle = open_alone(path);
    if (handle == INVALID_HANDLE_VALUE) return;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
    ::CloseHandle(handle);
    if (!known || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return;
    const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    std::error_code ignored;
    if (carries_mark(path)) {
        if (folder) {
            fs::remove_all(path, ignored);
        } else if (info.nNumberOfLinks == 1) {
            ::DeleteFileW(path.c_str());
        }
    } else if (folder) {
        ::RemoveDirectoryW(path.c_str());  // only while empty
    }
}

void mark_own_temporary(int fd) noexcept {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) return;
    const std::wstring name = final_name(handle);
    if (name.empty()) return;
    const HANDLE stream = ::CreateFileW((name + MARK_STREAM).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (stream == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    ::WriteFile(stream, "1", 1, &written, nullptr);
    ::CloseHandle(stream);
}

void clear_own_temporary_mark(int fd) noexcept {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) return;
    const std::wstring name = final_name(handle);
    if (!name.empty()) ::DeleteFileW((name + MARK_STREAM).c_str());
}

UniqueFd hold_new_folder(const fs::path& path) noexcept {
    // Shared for reading and writing, not for deleting: no other process can remove or rename
    // the folder while this handle is open.
    const HANDLE folder = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return {};
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(folder), _O_RDONLY);
    if (fd < 0) {
        ::CloseHandle(folder);
        return {};
    }
    mark_own_temporary(fd);
    return UniqueFd(fd);
}

// Windows keeps no list yet: the mark in an alternate data stream serves on NTFS; on FAT,
// where there are no streams, leftovers of killed runs stay.
void remove_listed_leftovers_once() noexcept {}
void list_own_temporary(int, const fs::path&) noexcept {}

}  // namespace veltrona::platform
