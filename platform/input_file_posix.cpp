#include "platform/input_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace veltrona::platform {
namespace {

FileState _state(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::uint64_t>(status.st_size),
            static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

}  // namespace

FileState state_of(const UniqueFd& file, std::error_code& error) {
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        error.assign(errno, std::generic_category());
        return {};
    }
    error.clear();
    return _state(status);
}

FileState state_of(const std::filesystem::path& path, std::error_code& error) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        error.assign(errno, std::generic_category());
        return {};
    }
    error.clear();
    return _state(status);
}

void seek_to_start(const UniqueFd& file, std::error_code& error) {
    if (::lseek(file.get(), 0, SEEK_SET) != 0) {
        error.assign(errno, std::generic_category());
        return;
    }
    error.clear();
}

}  // namespace veltrona::platform
