#include "platform/part_file.h"

#include "platform/atomic_file.h"
#include "platform/leftovers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace veltrona::platform {

PartFile::PartFile(const std::filesystem::path& folder, const std::string& prefix, const std::string& suffix) {
    std::string pattern = (folder / (prefix + "XXXXXX" + suffix)).string();
    // Marked before it has a name where the file system allows: a process killed at any
    // moment leaves no unmarked file that later runs could not tell from a user's.
#ifdef O_TMPFILE
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
        mark_own_temporary(fd_);
        try {
            path_ = link_unnamed_file(fd_, pattern, pattern);
            // Listed now that it has a name (platform/leftovers.h).
            list_own_temporary(fd_, path_);
        } catch (...) {
            ::close(fd_);
            throw;
        }
        return;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) throw FileError(errno, folder);
#endif
    fd_ = ::mkostemps(pattern.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd_ < 0) throw FileError(errno, pattern);
    mark_own_temporary(fd_);
    path_ = pattern;
}

PartFile::~PartFile() {
    if (!moved_) ::unlink(path_.c_str());  // a failure to remove it is ignored
    ::close(fd_);
}

void PartFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw FileError(errno, path_);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void PartFile::sync() {
    if (::fsync(fd_) != 0) throw FileError(errno, path_);
}

void PartFile::move_to(const std::filesystem::path& destination) {
    if (::rename(path_.c_str(), destination.c_str()) != 0) throw FileError(errno, destination);
    moved_ = true;
}

}  // namespace veltrona::platform
