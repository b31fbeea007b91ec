/*
 * Creates, fills, flushes and renames files, the steps needed to replace a file through a
 * temporary one. The descriptor from create_new_file goes to write_all and then to flush_to_disk,
 * and replace_file comes last; since the file is opened without delete sharing, the descriptor has
 * to be closed before the rename. Failures surface as FileError with an errno value.
 */
#include "platform/windows_files.h"

#include "platform/atomic_file.h"
#include "platform/random_name.h"
#include "platform/utf8_path.h"
#include "platform/windows_text.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace veltrona::platform {
namespace {

[[noreturn]] void throw_last_error(const std::filesystem::path& path) {
    throw FileError(errno_of_windows_error(::GetLastError()), path);
}

}  // namespace

int create_new_file(const std::string& pattern, std::filesystem::path& created) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path name = path_of_utf8(with_random_letters(pattern));
        // CREATE_NEW makes the test for an existing file and the creation one step, so two
        // processes cannot both take the same name.
        const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
            throw FileError(errno_of_windows_error(error), path_of_utf8(pattern));
        }
        // On success the descriptor owns the handle, and closing it closes both; on failure the
        // handle is still separate and has to be closed before the file can be deleted.
        const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
        if (fd < 0) {
            ::CloseHandle(file);
            ::DeleteFileW(name.c_str());
            throw FileError(EMFILE, path_of_utf8(pattern));
        }
        created = name;
        return fd;
    }
    throw FileError(EEXIST, path_of_utf8(pattern));
}

void write_all(int fd, std::string_view bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        const int written = ::_write(fd, bytes.data(), static_cast<unsigned>(std::min<std::size_t>(bytes.size(), INT_MAX)));
        if (written < 0) throw FileError(errno, path);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void flush_to_disk(int fd, const std::filesystem::path& path) {
    if (::_commit(fd) != 0) throw FileError(errno, path);
}

void replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        throw_last_error(to);
    }
}

}  // namespace veltrona::platform
