#pragma once
// The one spelling of a path that results, reports and control files name.

#include <filesystem>

namespace veltrona::platform {

// Absolute, normalised form of a path with symbolic links resolved; the file need not exist.
std::filesystem::path resolved_path(const std::filesystem::path& path);

}  // namespace veltrona::platform
