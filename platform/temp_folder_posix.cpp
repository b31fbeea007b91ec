/*
 * Lists the folders to try, environment first and fixed paths last, and tests one by its kind and
 * the process's access rights.
 */
#include "platform/temp_folder.h"

#include <unistd.h>

#include <cstdlib>

namespace veltrona::platform {

std::vector<std::filesystem::path> temporary_folder_candidates() {
    std::vector<std::filesystem::path> candidates;
    for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') candidates.emplace_back(value);
    }
    candidates.emplace_back("/tmp");
    candidates.emplace_back("/var/tmp");
    return candidates;
}

bool writable_folder(const std::filesystem::path& folder) {
    std::error_code error;
    // Creating a file needs search permission on the folder besides write permission; a failed
    // look-up counts as not writable.
    return std::filesystem::is_directory(folder, error) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace veltrona::platform
