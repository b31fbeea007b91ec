/*
 * Stages, writes and installs a folder of schema files. A StagingFolder holds the files while
 * write_file fills it, and install_schema_folder then copies them beside the cache and swaps that
 * copy in.
 */
#include "core/schema_install.h"

#include "platform/file_sync.h"
#include "platform/leftovers.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace veltrona::core {
namespace {

// Gives a sibling of the folder: "/x/cache" with "-nowy" becomes "/x/cache-nowy", so the later
// renames stay within one parent.
std::filesystem::path with_suffix(const std::filesystem::path& folder, const char* suffix) {
    return folder.parent_path() / (folder.filename().string() + suffix);
}

}  // namespace

StagingFolder::StagingFolder(const std::filesystem::path& parent) {
    platform::remove_leftovers(parent, "jpk-xsd-", "");
    std::string pattern = (parent / "jpk-xsd-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), pattern);
    }
    path_ = pattern;
    fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The mark is optional: when the folder cannot be opened, it is used without one.
    if (fd_ >= 0) platform::mark_own_temporary(fd_);
}

StagingFolder::~StagingFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    // Closed only after the removal, so the in-use mark lasts while files are being deleted.
    if (fd_ >= 0) ::close(fd_);
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), path.string());
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        // A call interrupted by a signal is repeated. For other errors errno is saved first,
        // because close may overwrite it.
        if (written < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            ::close(fd);
            throw std::system_error(error, std::generic_category(), path.string());
        }
        // write may take fewer bytes than offered: after 6 of 10, the loop goes on with the
        // remaining 4.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    // Some file systems report a failed write only at close.
    if (::close(fd) != 0) throw std::system_error(errno, std::generic_category(), path.string());
}

void put_folder_in_place(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    // An exchange needs both names to exist, so a first installation takes this path.
    if (!fs::exists(to)) {
        fs::rename(from, to);
        return;
    }
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) return;
    const int error = errno;
    // Only errors that mean "exchange not supported" lead to the renames below; others are thrown.
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP) {
        throw fs::filesystem_error("rename", from, to, std::error_code(error, std::generic_category()));
    }
    const fs::path aside = with_suffix(to, "-poprzedni");
    fs::rename(to, aside);
    try {
        fs::rename(from, to);
    } catch (...) {
        fs::rename(aside, to);
        throw;
    }
    // Ends in the same state as the exchange, with the former folder under `from`, where
    // install_schema_folder removes it.
    fs::rename(aside, from);
}

void install_schema_folder(const std::filesystem::path& staging, const std::filesystem::path& cache,
                           const FolderRename& put) {
    namespace fs = std::filesystem;
    const fs::path fresh = with_suffix(cache, "-nowy");
    fs::remove_all(fresh);
    // A rename onto a folder with content fails, so this name must be free before the swap may
    // need it.
    fs::remove_all(with_suffix(cache, "-poprzedni"));
    try {
        fs::copy(staging, fresh, fs::copy_options::recursive);
        // Every file on disk before the swap: after a power cut the cache is the old set or
        // the complete new one, never files that were named but not yet written.
        platform::sync_tree(fresh);
        (put ? put : put_folder_in_place)(fresh, cache);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(fresh, ignored);
        throw;
    }
    // The swap changes entries of the parent folder, so that folder is synced as well, before the
    // former cache is deleted.
    platform::sync_folder(cache.parent_path());
    // The former cache: should this fail, the next installation removes it.
    std::error_code ignored;
    fs::remove_all(fresh, ignored);
}

}  // namespace veltrona::core
