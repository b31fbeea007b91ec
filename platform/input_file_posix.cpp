/*
 * Reads a file's identity, size and time of last change from a descriptor or a path, and moves a
 * descriptor back to its first byte; failures come back in `error`, which success clears.
 */
#include "platform/input_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace veltrona::platform {
namespace {

// The state of what stat or fstat (which returned `returned`) found; the error of a failure.
FileState _state(int returned, const struct stat& status, std::error_code& error) {
    if (returned != 0) {
        error.assign(errno, std::generic_category());
        return {};
    }
    error.clear();
    // Whole seconds are widened to 64 bits before they are scaled to nanoseconds: 2 s and 5 ns
    // give 2000000005.
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::uint64_t>(status.st_size),
            static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

}  // namespace

FileState state_of(const UniqueFd& file, std::error_code& error) {
    struct stat status {};
    return _state(::fstat(file.get(), &status), status, error);
}

FileState state_of(const std::filesystem::path& path, std::error_code& error) {
    struct stat status {};
    return _state(::stat(path.c_str(), &status), status, error);
}

void seek_to_start(const UniqueFd& file, std::error_code& error) {
    // lseek returns the new offset, so only 0 is success.
    if (::lseek(file.get(), 0, SEEK_SET) != 0) {
        error.assign(errno, std::generic_category());
        return;
    }
    error.clear();
}

}  // namespace veltrona::platform
