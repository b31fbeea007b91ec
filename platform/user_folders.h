#pragma once
// Folders of the user running the program.

#include <filesystem>
#include <optional>

namespace veltrona::platform {

// HOME when set and not empty, else the account's home folder, else the current folder.
std::filesystem::path home_folder();

// The folder an environment variable names, when it is set and not empty; read in the
// system's own encoding, so Polish letters in a user's name survive.
std::optional<std::filesystem::path> environment_folder(const char* name);

// The folder of the running program's own executable.
std::filesystem::path program_folder();

}  // namespace veltrona::platform
