#pragma once
// Folders of the user running the program.

#include <filesystem>

namespace veltrona::platform {

// HOME when set and not empty, else the account's home folder, else the current folder.
std::filesystem::path home_folder();

// The folder of the running program's own executable.
std::filesystem::path program_folder();

}  // namespace veltrona::platform
