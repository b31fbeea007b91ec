#pragma once
// Paths for C libraries that open files with the C runtime's narrow calls (fopen, _open).
// On Windows those read a name in the system's code page, so a folder whose name has letters
// outside it (a user "Łukasz" on an English system, for one) cannot be reached by its UTF-8
// name; its short 8.3 name, which Windows keeps for such names, can.

#include <filesystem>
#include <optional>
#include <string>

namespace veltrona::platform {

// A name of the existing folder `folder` that the C runtime's narrow calls open, or nothing
// when the system gives none (short names switched off for a folder with such letters).
std::optional<std::string> narrow_folder_name(const std::filesystem::path& folder);

}  // namespace veltrona::platform
