/*
 * Pushes a written tree to disk through fsync, files first and folders afterwards. The walk syncs
 * regular files as it meets them and collects the folders, root included, for a second pass. A
 * file that fails throws and stops the walk, while a folder that fails is passed over.
 */
#include "platform/file_sync.h"

#include "platform/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace veltrona::platform {
namespace {

namespace fs = std::filesystem;

void sync_file(const fs::path& path) {
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!file) throw std::system_error(errno, std::generic_category(), path.string());
    if (::fsync(file.get()) != 0) throw std::system_error(errno, std::generic_category(), path.string());
}

}  // namespace

void sync_folder(const fs::path& folder) noexcept {
    UniqueFd handle(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle) ::fsync(handle.get());
}

void sync_tree(const fs::path& root) {
    std::vector<fs::path> folders{root};
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Tested first because is_directory and is_regular_file follow links and would answer for
        // the target, which may lie outside the tree.
        if (entry.is_symlink()) continue;
        if (entry.is_directory()) {
            folders.push_back(entry.path());
        } else if (entry.is_regular_file()) {
            sync_file(entry.path());
        }
    }
    // Deepest first: a folder's entries are on disk before the folder that names it.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) sync_folder(*it);
}

}  // namespace veltrona::platform
