/*
 * Collects text in one string and hands it to a file descriptor in large blocks; without a path
 * the same calls only count bytes. Text counts through the size of the buffer until flush adds it
 * to flushed_. Callers have to end with close, because the destructor releases the descriptor
 * without writing what is left.
 */
#include "bench/support/buffered_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace veltrona::bench {

BufferedOutput::BufferedOutput(const std::optional<std::filesystem::path>& path) {
    // The extra 1 MiB lets the last record run past the flush limit without a reallocation.
    buffer_.reserve(FLUSH_AT + (std::size_t{1} << 20));
    if (!path) return;
    path_ = *path;
    fd_ = ::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "cannot create " + path->string());
}

BufferedOutput::~BufferedOutput() {
    if (fd_ >= 0) ::close(fd_);
}

void BufferedOutput::flush() {
    const char* data = buffer_.data();
    std::size_t left = buffer_.size();
    while (fd_ >= 0 && left > 0) {
        const ssize_t written = ::write(fd_, data, left);
        // An interrupted write is repeated from the same place; a partial one moves data forward
        // below.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw std::system_error(errno, std::generic_category(), "cannot write " + path_.string());
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    flushed_ += buffer_.size();
    buffer_.clear();
}

void BufferedOutput::close() {
    flush();
    if (fd_ < 0) return;
    const int fd = fd_;
    // Cleared first, so that the destructor doesn't close the descriptor again if this throws.
    fd_ = -1;
    if (::close(fd) != 0) throw std::system_error(errno, std::generic_category(), "cannot close " + path_.string());
}

}  // namespace veltrona::bench
