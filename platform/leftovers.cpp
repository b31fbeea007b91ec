#include "platform/leftovers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

namespace veltrona::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t RANDOM_PART = 6;

bool is_leftover_name(std::string_view name, std::string_view prefix, std::string_view suffix) {
    if (name.size() != prefix.size() + RANDOM_PART + suffix.size()) return false;
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
    std::string_view random = name.substr(prefix.size(), RANDOM_PART);
    return std::all_of(random.begin(), random.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

// Removes one entry when nobody holds it: the lock taken here keeps a writer that starts
// using the same name from being cut off, and the inode check makes sure that the name
// still means the entry that was locked.
void remove_if_abandoned(const fs::path& path) noexcept {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return;
    struct stat locked {}, named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &locked) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    ::close(fd);
}

}  // namespace

void mark_in_use(int fd) noexcept { ::flock(fd, LOCK_EX | LOCK_NB); }

void remove_leftovers(const fs::path& folder, std::string_view prefix, std::string_view suffix) noexcept {
    std::error_code error;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end; !error && it != end;
         it.increment(error)) {
        if (is_leftover_name(it->path().filename().string(), prefix, suffix)) remove_if_abandoned(it->path());
    }
}

}  // namespace veltrona::platform
