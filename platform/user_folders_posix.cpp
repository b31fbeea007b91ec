/*
 * Finds the user's home folder, a folder named by an environment variable and the executable's
 * folder on POSIX systems. Where nothing better is found, home_folder and program_folder fall back
 * to the current folder.
 */
#include "platform/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace veltrona::platform {

std::filesystem::path home_folder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return std::filesystem::current_path();
}

std::optional<std::filesystem::path> environment_folder(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::filesystem::path(value);
}

std::filesystem::path program_folder() {
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without a readable /proc the link cannot be followed, and the current folder stands in.
    if (error) return std::filesystem::current_path();
    return executable.parent_path();
}

}  // namespace veltrona::platform
