#include "platform/leftovers.h"

#include "platform/random_name.h"
#include "platform/temporary_mark.h"
#include "platform/unique_fd.h"
#include "platform/user_folders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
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

bool same_entry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The list of this process's temporaries, in the per-user folder: where the file system of a
// temporary keeps no mark, the list still proves which entries the program made. One list per
// process, held (flock) for as long as the process lives; a later run takes the lists nobody
// holds and removes what they name when it is still the same entry (device and inode) and
// nobody holds it. A user's file is never in a list: an entry goes in only after this process
// made it under a fresh random name.
fs::path lists_folder() {
    const fs::path base = environment_folder("LOCALAPPDATA").value_or(home_folder() / ".cache");
    return base / "Veltrona_Dane" / "tymczasowe";
}

constexpr std::string_view LIST_PREFIX = "lista-";
constexpr std::string_view LIST_SUFFIX = ".txt";

class TemporariesList {
public:
    // A run that ends normally has removed its temporaries: its list goes with it.
    ~TemporariesList() {
        if (list_ && owner_ == ::getpid()) ::unlink(path_.c_str());
    }

    // Adds the entry open under `fd` with its identity, under `named` or, when that is empty,
    // the name the descriptor was opened by.
    void add(int fd, const std::string& named = {}) noexcept {
        struct stat status {};
        if (::fstat(fd, &status) != 0 || (S_ISREG(status.st_mode) && status.st_nlink == 0)) return;  // unnamed: nothing to leave
        std::string name = named;
        if (name.empty()) {
            char opened[PATH_MAX + 1];
            const std::string link = "/proc/self/fd/" + std::to_string(fd);
            const ssize_t length = ::readlink(link.c_str(), opened, PATH_MAX);
            if (length <= 0) return;
            name.assign(opened, static_cast<std::size_t>(length));
            // An unnamed file linked under a name later keeps its first, removed name here.
            if (name.ends_with(" (deleted)")) return;
        }
        std::string line = std::to_string(status.st_dev) + " " + std::to_string(status.st_ino) + " ";
        for (std::size_t i = 0; i < name.size(); ++i) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[i]));
            line += hex;
        }
        line += "\n";
        std::lock_guard lock(mutex_);
        // A forked child keeps its own list: the parent's lock is not its life.
        if (owner_ != ::getpid()) open();
        if (list_) (void)!::write(list_.get(), line.data(), line.size());
    }

private:
    void open() noexcept {
        owner_ = ::getpid();
        list_ = UniqueFd();
        std::error_code error;
        const fs::path folder = lists_folder();
        fs::create_directories(folder, error);
        for (int attempt = 0; attempt < 10; ++attempt) {
            const std::string path =
                (folder / with_random_letters(std::string(LIST_PREFIX) + "XXXXXX" + std::string(LIST_SUFFIX))).string();
            UniqueFd list(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600));
            if (!list) {
                if (errno == EEXIST) continue;
                return;
            }
            struct stat held {}, named {};
            // A cleaning run may take a new, still empty list before it is held: then another.
            if (::flock(list.get(), LOCK_EX | LOCK_NB) == 0 && ::fstat(list.get(), &held) == 0 &&
                ::lstat(path.c_str(), &named) == 0 && same_entry(held, named)) {
                list_ = std::move(list);
                path_ = path;
                return;
            }
        }
    }

    std::mutex mutex_;
    pid_t owner_ = 0;
    UniqueFd list_;
    std::string path_;
};

// The process's own list lives as long as the process: its lock tells other runs that the
// process is alive, and goes with it however it ends.
TemporariesList& own_list() {
    static TemporariesList list;
    return list;
}

std::string unhexed(std::string_view hex) {
    std::string text;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) text += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return text;
}

void remove_if_abandoned_with_identity(const fs::path& path, dev_t device, ino_t inode) noexcept;

// Removes what the lists of ended runs name, then the lists.
void remove_listed_leftovers() noexcept {
    std::error_code error;
    for (fs::directory_iterator it(lists_folder(), error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(LIST_PREFIX) || !name.ends_with(LIST_SUFFIX)) continue;
        const UniqueFd list(::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        struct stat locked {}, named {};
        if (!list || ::fstat(list.get(), &locked) != 0 || !S_ISREG(locked.st_mode) ||
            ::flock(list.get(), LOCK_EX | LOCK_NB) != 0 || ::lstat(it->path().c_str(), &named) != 0 ||
            !same_entry(locked, named))
            continue;  // a live run's list, or not a list
        std::string text;
        char block[4096];
        for (ssize_t got; (got = ::read(list.get(), block, sizeof block)) > 0;) text.append(block, static_cast<std::size_t>(got));
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            unsigned long long device = 0, inode = 0;
            std::string hex;
            if (!(fields >> device >> inode >> hex) || hex.size() % 2 != 0) continue;
            try {
                remove_if_abandoned_with_identity(unhexed(hex), static_cast<dev_t>(device), static_cast<ino_t>(inode));
            } catch (const std::exception&) {
                // a line that is not the program's: skipped
            }
        }
        ::unlink(it->path().c_str());
    }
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

namespace {

// The listed entry, when it is still the one the list names (same device and inode, a
// regular file with no other name or a folder) and nobody holds it.
void remove_if_abandoned_with_identity(const fs::path& path, dev_t device, ino_t inode) noexcept {
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (!file) return;
    struct stat locked {}, named {};
    if (::fstat(file.get(), &locked) != 0 || locked.st_dev != device || locked.st_ino != inode) return;
    const bool kind = S_ISDIR(locked.st_mode) || (S_ISREG(locked.st_mode) && locked.st_nlink == 1);
    if (!kind || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0 || ::lstat(path.c_str(), &named) != 0 ||
        !same_entry(locked, named))
        return;
    std::error_code ignored;
    if (S_ISDIR(locked.st_mode)) {
        fs::remove_all(path, ignored);
    } else {
        fs::remove(path, ignored);
    }
}

}  // namespace

void mark_own_temporary(int fd) noexcept {
    ::fsetxattr(fd, MARK_NAME, MARK_VALUE, sizeof MARK_VALUE, 0);
    ::flock(fd, LOCK_EX | LOCK_NB);
    own_list().add(fd);
}

void clear_own_temporary_mark(int fd) noexcept { ::fremovexattr(fd, MARK_NAME); }

void list_own_temporary(int fd, const fs::path& path) noexcept {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (!error) own_list().add(fd, absolute.string());
}

void remove_listed_leftovers_once() noexcept {
    // Once for each per-user folder the process meets (tests change it between runs).
    static std::mutex mutex;
    static std::set<std::string> swept;
    {
        std::lock_guard lock(mutex);
        if (!swept.insert(lists_folder().string()).second) return;
    }
    remove_listed_leftovers();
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
