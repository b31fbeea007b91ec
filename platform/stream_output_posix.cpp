#include "platform/stream_output.h"

#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace veltrona::platform {

StreamOutput::StreamOutput(std::filesystem::path target) : target_(std::move(target)) {
    // Never O_CREAT or O_TRUNC: only what exists is written, and nothing of it is cut.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) throw FileError(errno, target_);
    struct stat status {};
    if (::fstat(fd_, &status) != 0 || !(S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode))) {
        ::close(std::exchange(fd_, -1));
        throw FileError(EINVAL, target_);
    }
    buffer_.reserve(BUFFER_SIZE);
}

StreamOutput::~StreamOutput() {
    if (fd_ >= 0) ::close(fd_);
}

void StreamOutput::write(std::string_view bytes) {
    if (buffer_.size() + bytes.size() > BUFFER_SIZE) flush();
    buffer_.append(bytes);
    if (buffer_.size() >= BUFFER_SIZE) flush();
}

void StreamOutput::flush() {
    std::string_view pending = buffer_;
    while (!pending.empty()) {
        const ssize_t written = ::write(fd_, pending.data(), pending.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw FileError(errno, target_);
        }
        pending.remove_prefix(static_cast<std::size_t>(written));
    }
    buffer_.clear();
}

void StreamOutput::finish() {
    flush();
    // A device or pipe has nothing to sync; closing is where a device may still say no.
    if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) throw FileError(errno, target_);
}

}  // namespace veltrona::platform
