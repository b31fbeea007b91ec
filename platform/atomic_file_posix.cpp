#include "platform/atomic_file.h"

#include "platform/file_sync.h"
#include "platform/random_name.h"
#include "platform/temporary_mark.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

namespace veltrona::platform {
namespace {

// The mode a new file gets from open(..., 0666): 0666 without the bits of the umask. The
// umask is read from /proc, since umask() can only read it by changing it for every thread;
// nothing when it cannot be read.
std::optional<mode_t> new_file_mode() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with("Umask:")) continue;
        try {
            return static_cast<mode_t>(0666 & ~std::stoul(line.substr(6), nullptr, 8));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

void AtomicFileWriter::open_temporary(const std::filesystem::path& where) {
#ifdef O_TMPFILE
    // The unnamed file has no name anyone could open it by, so it can have the mode the
    // umask gives every new file from the start.
    fd_ = ::open(where.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) throw FileError(errno, where);
#endif
    if (fd_ < 0) {
        std::string pattern = temp_pattern();
        fd_ = ::mkostemps(pattern.data(), static_cast<int>(TEMP_SUFFIX.size()), O_CLOEXEC);
        if (fd_ < 0) throw FileError(errno, pattern);
        temp_ = pattern;
    }
}

std::filesystem::path link_unnamed_file(int fd, const std::string& pattern, const std::filesystem::path& named_in_errors) {
    std::string source = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = with_random_letters(pattern);
        if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return name;
        if (errno != EEXIST) throw FileError(errno, named_in_errors);
    }
    throw FileError(EEXIST, named_in_errors);
}

void AtomicFileWriter::name_temporary() {
    // Links the unnamed file under a fresh temporary name beside the target.
    temp_ = link_unnamed_file(fd_, temp_pattern(), target_);
}

void AtomicFileWriter::flush() {
    std::string_view pending = buffer_;
    while (!pending.empty()) {
        ssize_t written = ::write(fd_, pending.data(), pending.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw FileError(errno, temp_.empty() ? target_ : temp_);
        }
        pending.remove_prefix(static_cast<std::size_t>(written));
    }
    buffer_.clear();
}

void AtomicFileWriter::commit() {
    flush();
    // The finished file has the mode the umask gives a new file (a named temporary is
    // created with 0600); set before the sync, so that it reaches the disk with the bytes.
    if (!temp_.empty()) {
        if (auto mode = new_file_mode(); mode && ::fchmod(fd_, *mode) != 0) throw FileError(errno, temp_);
    }
    if (::fsync(fd_) != 0) throw FileError(errno, target_);
    if (temp_.empty()) name_temporary();
    // The mark goes in the last step before the rename: the final name never carries it,
    // and a run killed while the file has only its temporary name leaves a marked file the
    // next writer removes (only the instant between these two calls leaves an unmarked one).
    clear_own_temporary_mark(fd_);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) throw FileError(errno, target_);
    committed_ = true;
    // Closed only now: until the rename the open descriptor marks the named temporary file
    // as in use. The bytes are on disk already, so closing cannot lose them.
    ::close(std::exchange(fd_, -1));
    sync_folder(target_.parent_path());
}

void AtomicFileWriter::discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());  // may already be gone
}

}  // namespace veltrona::platform
