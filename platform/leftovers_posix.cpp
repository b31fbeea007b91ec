#include "platform/leftovers.h"

#include "platform/unique_fd.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace veltrona::platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* MARK_NAME = "user.veltrona.temporary";
constexpr char MARK_VALUE[] = {'1'};

bool carries_mark(int fd) {
    char value[sizeof MARK_VALUE + 1];
    return ::fgetxattr(fd, MARK_NAME, value, sizeof value) == static_cast<ssize_t>(sizeof MARK_VALUE) &&
           std::equal(MARK_VALUE, MARK_VALUE + sizeof MARK_VALUE, value);
}

// What may go: a marked regular file that no other name links to, or a marked folder.
bool is_own_temporary(int fd, const struct stat& status) {
    const bool kind = S_ISDIR(status.st_mode) || (S_ISREG(status.st_mode) && status.st_nlink == 1);
    return kind && carries_mark(fd);
}

// Removes one entry when it is the program's and nobody holds it: the lock taken here keeps
// a writer that starts using the same name from being cut off, and the inode check makes
// sure that the name still means the entry that was locked. An empty folder without the
// mark is what a run killed between making a folder and marking it leaves; it goes too,
// and only while empty (rmdir), so nothing a user put in such a folder can be lost.
}  // namespace

void remove_if_abandoned(const fs::path& path) noexcept {
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (!file) return;
    const int fd = file.get();
    struct stat locked {}, named {};
    if (::fstat(fd, &locked) != 0) return;
    const bool own = is_own_temporary(fd, locked);
    if (!own && !S_ISDIR(locked.st_mode)) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::lstat(path.c_str(), &named) != 0 || locked.st_dev != named.st_dev ||
        locked.st_ino != named.st_ino)
        return;
    if (own) {
        std::error_code ignored;
        if (S_ISDIR(locked.st_mode)) {
            fs::remove_all(path, ignored);
        } else {
            fs::remove(path, ignored);
        }
    } else {
        ::rmdir(path.c_str());
    }
}

void mark_own_temporary(int fd) noexcept {
    ::fsetxattr(fd, MARK_NAME, MARK_VALUE, sizeof MARK_VALUE, 0);
    ::flock(fd, LOCK_EX | LOCK_NB);
}

UniqueFd hold_new_folder(const fs::path& path) noexcept {
    UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    struct stat held {}, named {};
    // A cleaner that holds the lock may be about to take the empty folder away; a name that
    // no longer means the opened folder was taken already.
    if (!folder || (::flock(folder.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) ||
        ::fstat(folder.get(), &held) != 0 || ::lstat(path.c_str(), &named) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino)
        return {};
    mark_own_temporary(folder.get());
    return folder;
}

}  // namespace veltrona::platform
