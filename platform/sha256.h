#pragma once

#include <filesystem>
#include <string>

namespace veltrona::platform {

// SHA-256 of a file's bytes as 64 lower-case hexadecimal digits, read in blocks of 1 MiB.
// Throws std::system_error when the file cannot be read.
std::string sha256_file(const std::filesystem::path& path);

}  // namespace veltrona::platform
