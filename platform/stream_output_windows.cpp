/*
 * Writes to a target that already exists through a C runtime descriptor, gathering small pieces in
 * a buffer. finish() must follow the last write(), because the destructor closes the descriptor
 * without flushing.
 */
#include "platform/stream_output.h"

#include "platform/atomic_file.h"
#include "platform/windows_files.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <utility>

namespace veltrona::platform {

StreamOutput::StreamOutput(std::filesystem::path target) : target_(std::move(target)) {
    // Never _O_CREAT or _O_TRUNC: only what exists (NUL, a named pipe) is written.
    fd_ = ::_wopen(target_.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
    if (fd_ < 0) throw FileError(errno, target_);
    buffer_.reserve(BUFFER_SIZE);
}

StreamOutput::~StreamOutput() {
    if (fd_ >= 0) ::_close(fd_);
}

void StreamOutput::write(std::string_view bytes) {
    // With 60,000 bytes held, 10,000 more would pass 65,536, so the old ones go out first. A
    // single larger piece is buffered whole and flushed at once.
    if (buffer_.size() + bytes.size() > BUFFER_SIZE) flush();
    buffer_.append(bytes);
    if (buffer_.size() >= BUFFER_SIZE) flush();
}

void StreamOutput::flush() {
    write_all(fd_, buffer_, target_);
    buffer_.clear();
}

void StreamOutput::finish() {
    flush();
    // fd_ is set to -1 even if closing fails, so the destructor does not close the same number
    // again.
    if (::_close(std::exchange(fd_, -1)) != 0) throw FileError(errno, target_);
}

}  // namespace veltrona::platform
