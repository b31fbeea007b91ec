/*
 * Opens, reads, inspects and writes files through C runtime descriptors on Windows, with paths
 * passed as wide text. The reading functions and path_kind report failures through an error_code
 * that they clear on success, while write_whole_file throws std::system_error. An opened
 * descriptor goes straight into a UniqueFd, where a negative number stands for none.
 */
#include "platform/unique_fd.h"
#include "platform/utf8_path.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace veltrona::platform {
namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

}  // namespace

void UniqueFd::reset() noexcept {
    if (fd_ >= 0) ::_close(fd_);
    // The number must be forgotten once closed: the runtime may hand it out again, and a second
    // reset() would then close another file.
    fd_ = -1;
}

UniqueFd open_for_reading(const std::filesystem::path& path, std::error_code& error) {
    // Binary mode keeps the runtime from turning CRLF into LF and from taking Ctrl-Z as the end of
    // the file.
    const int fd = ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    error = fd < 0 ? last_error() : std::error_code();
    return UniqueFd(fd);
}

UniqueFd open_for_reading_at_once(const std::filesystem::path& path, std::error_code& error, bool& regular_file) {
    regular_file = false;
    UniqueFd file = open_for_reading(path, error);
    if (!file) return file;
    struct _stat64 status {};
    if (::_fstat64(file.get(), &status) != 0) {
        error = last_error();
        return {};
    }
    regular_file = (status.st_mode & _S_IFMT) == _S_IFREG;
    return file;
}

std::size_t read_some(const UniqueFd& file, char* buffer, std::size_t size, std::error_code& error) {
    // _read returns an int, so one request is capped at INT_MAX. For a non-zero size, 0 with a
    // clear error means the end of the file.
    const int count = ::_read(file.get(), buffer, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
    error = count < 0 ? last_error() : std::error_code();
    return count < 0 ? 0 : static_cast<std::size_t>(count);
}

PathKind path_kind(const std::filesystem::path& path, std::error_code& error) {
    struct _stat64 info {};
    if (::_wstat64(path.c_str(), &info) != 0) {
        error = last_error();
        return {};
    }
    error.clear();
    return {(info.st_mode & _S_IFMT) == _S_IFREG, static_cast<std::uint64_t>(info.st_size)};
}

void write_whole_file(const std::filesystem::path& path, std::string_view bytes) {
    UniqueFd file(::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                           _S_IREAD | _S_IWRITE));
    if (!file) throw std::system_error(errno, std::generic_category(), utf8_of(path));
    while (!bytes.empty()) {
        const int written =
            ::_write(file.get(), bytes.data(), static_cast<unsigned>(std::min<std::size_t>(bytes.size(), INT_MAX)));
        if (written < 0) throw std::system_error(errno, std::generic_category(), utf8_of(path));
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    // Closed by hand because a failed close must reach the caller, and reset() drops that result.
    if (::_close(file.release()) != 0) throw std::system_error(errno, std::generic_category(), utf8_of(path));
}

}  // namespace veltrona::platform
