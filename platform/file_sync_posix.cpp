/*
 * Syncs a single file or folder through a descriptor opened only for that purpose. A file's
 * failure is thrown with its errno and path.
 */
#include "platform/file_sync.h"

#include "platform/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace veltrona::platform {
namespace fs = std::filesystem;

void sync_file(const fs::path& path) {
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!file) throw std::system_error(errno, std::generic_category(), path.string());
    if (::fsync(file.get()) != 0) throw std::system_error(errno, std::generic_category(), path.string());
}

void sync_folder(const fs::path& folder) noexcept {
    // An empty path, such as the parent of a bare file name, means the current folder.
    UniqueFd handle(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle) ::fsync(handle.get());
}

}  // namespace veltrona::platform
