/*
 * Puts a folder in place with a plain rename when the target is missing, else with an atomic
 * exchange, and falls back to moving the target aside where exchanging is not supported.
 */
#include "platform/folder_swap.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <system_error>

namespace veltrona::platform {

void put_folder_in_place(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    if (!fs::exists(to)) {
        // Another program may put its folder there first: then the names are exchanged.
        std::error_code error;
        fs::rename(from, to, error);
        if (!error) return;
        // A rename replaces an empty folder by itself, so only a folder with entries leads on to
        // the exchange.
        if (error != std::errc::directory_not_empty && error != std::errc::file_exists) {
            throw fs::filesystem_error("rename", from, to, error);
        }
    }
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) return;
    const int error = errno;
    // These three codes mean that the kernel or file system lacks the exchange; others are real
    // failures.
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP) {
        throw fs::filesystem_error("rename", from, to, std::error_code(error, std::generic_category()));
    }
    put_folder_in_place_by_moving_aside(from, to);
}

}  // namespace veltrona::platform
