#include "platform/output_target.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace veltrona::platform {
namespace {

FileIdentity identity_of(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace

std::optional<FileIdentity> file_identity(const std::filesystem::path& path) noexcept {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return identity_of(status);
}

OutputTarget examine_output_target(const std::filesystem::path& target) {
    OutputTarget found{.kind = OutputKind::new_file, .written = target, .identity = std::nullopt};
    struct stat named {}, led_to {};
    // Anything that cannot be looked at is left to the writer, which fails naming the reason.
    if (::lstat(target.c_str(), &named) != 0) return found;
    const bool link = S_ISLNK(named.st_mode);
    if (::stat(target.c_str(), &led_to) != 0) {
        if (link && errno == ENOENT) found.kind = OutputKind::dangling_link;
        return found;
    }
    found.identity = identity_of(led_to);
    if (S_ISREG(led_to.st_mode)) {
        found.kind = OutputKind::regular_file;
        if (link) {
            // Replaced beside the file the link leads to, so the link stays a link. A link
            // whose end has no name (a deleted file behind /proc/self/fd) cannot be.
            std::error_code error;
            found.written = std::filesystem::canonical(target, error);
            if (error) found.kind = OutputKind::other;
        }
    } else if (S_ISCHR(led_to.st_mode) || S_ISFIFO(led_to.st_mode)) {
        found.kind = OutputKind::stream;
    } else if (S_ISDIR(led_to.st_mode)) {
        found.kind = OutputKind::folder;
    } else {
        found.kind = OutputKind::other;
    }
    return found;
}

}  // namespace veltrona::platform
