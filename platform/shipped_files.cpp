#include "platform/shipped_files.h"

#include "platform/user_folders.h"

#include <system_error>

// The data folder as seen from the folder of the installed programs; the build gives the one
// its install layout makes.
#ifndef VELTRONA_DATA_FROM_PROGRAM
#define VELTRONA_DATA_FROM_PROGRAM "../share/veltrona"
#endif

namespace veltrona::platform {

std::filesystem::path shipped_path(const std::filesystem::path& relative) {
    return shipped_path(relative, program_folder());
}

std::filesystem::path shipped_path(const std::filesystem::path& relative, const std::filesystem::path& program_folder) {
    const std::filesystem::path beside = program_folder / relative;
    std::error_code error;
    if (std::filesystem::exists(beside, error)) return beside;
    std::filesystem::path installed =
        (program_folder / std::filesystem::path(VELTRONA_DATA_FROM_PROGRAM) / relative).lexically_normal();
    if (std::filesystem::exists(installed, error)) return installed;
    return beside;
}

}  // namespace veltrona::platform
