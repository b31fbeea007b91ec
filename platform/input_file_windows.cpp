#include "platform/input_file.h"

#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace veltrona::platform {
namespace {

// The C runtime gives no file index, and a volume number only for a path, not for an open
// file: the size and the time of last change (in seconds) are what it can tell.
FileState _state(const struct _stat64& status) {
    return {0, 0, static_cast<std::uint64_t>(status.st_size), static_cast<std::int64_t>(status.st_mtime) * 1000000000};
}

}  // namespace

FileState state_of(const UniqueFd& file, std::error_code& error) {
    struct _stat64 status {};
    if (::_fstat64(file.get(), &status) != 0) {
        error.assign(errno, std::generic_category());
        return {};
    }
    error.clear();
    return _state(status);
}

FileState state_of(const std::filesystem::path& path, std::error_code& error) {
    struct _stat64 status {};
    if (::_wstat64(path.c_str(), &status) != 0) {
        error.assign(errno, std::generic_category());
        return {};
    }
    error.clear();
    return _state(status);
}

void seek_to_start(const UniqueFd& file, std::error_code& error) {
    if (::_lseeki64(file.get(), 0, SEEK_SET) != 0) {
        error.assign(errno, std::generic_category());
        return;
    }
    error.clear();
}

}  // namespace veltrona::platform
