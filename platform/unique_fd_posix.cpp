/*
 * Implements the descriptor operations on POSIX calls. Failures of opening, reading and examining
 * are reported through the error argument, which success clears, while write_whole_file throws.
 * Descriptors are held by UniqueFd, so early returns and exceptions close them.
 */
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace veltrona::platform {
namespace {

// Call this straight after the failing call, before another one can change errno.
std::error_code last_error() { return {errno, std::generic_category()}; }

}  // namespace

void UniqueFd::reset() noexcept {
    if (fd_ >= 0) ::close(fd_);
    // Makes a second reset, or the destructor after it, do nothing.
    fd_ = -1;
}

UniqueFd open_for_reading(const std::filesystem::path& path, std::error_code& error) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    error = fd < 0 ? last_error() : std::error_code();
    return UniqueFd(fd);
}

UniqueFd open_for_reading_at_once(const std::filesystem::path& path, std::error_code& error, bool& regular_file) {
    // Set first, so both failure returns leave it false.
    regular_file = false;
    // Without O_NONBLOCK, opening a pipe with no writer would wait for one.
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file) {
        error = last_error();
        return file;
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        // The error is saved before the return closes the file, which could change errno.
        error = last_error();
        return {};
    }
    error.clear();
    regular_file = S_ISREG(status.st_mode);
    // A regular file reads the same with or without O_NONBLOCK; blocking keeps it plain.
    if (regular_file) ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    return file;
}

std::size_t read_some(const UniqueFd& file, char* buffer, std::size_t size, std::error_code& error) {
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, size);
        if (count < 0 && errno == EINTR) continue;
        error = count < 0 ? last_error() : std::error_code();
        // A return of 0 means the end only when error is clear; a failed read gives 0 too.
        return count < 0 ? 0 : static_cast<std::size_t>(count);
    }
}

PathKind path_kind(const std::filesystem::path& path, std::error_code& error) {
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file counts as one.
    if (::stat(path.c_str(), &info) != 0) {
        error = last_error();
        return {};
    }
    error.clear();
    return {S_ISREG(info.st_mode), static_cast<std::uint64_t>(info.st_size)};
}

void write_whole_file(const std::filesystem::path& path, std::string_view bytes) {
    UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!file) throw std::system_error(errno, std::generic_category(), path.string());
    // A write may take only part: if 4 of 10 bytes go out, the next round offers the other 6.
    // Empty input skips the loop and leaves an empty file.
    while (!bytes.empty()) {
        const ssize_t written = ::write(file.get(), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), path.string());
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    // A failed close can be the first news of a failed write.
    if (::close(file.release()) != 0) throw std::system_error(errno, std::generic_category(), path.string());
}

}  // namespace veltrona::platform
