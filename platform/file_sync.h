#pragma once
// Making written files and renames survive a power cut.

#include <filesystem>

namespace veltrona::platform {

// Syncs a folder so that the names created or renamed in it survive a crash. Best effort:
// a failure only loses durability.
void sync_folder(const std::filesystem::path& folder) noexcept;

// Writes a file's data and properties through to the disk. Throws std::system_error naming
// the file when it cannot be opened or synced.
void sync_file(const std::filesystem::path& path);

// Syncs every regular file below `root` and then every folder, deepest first, so that a
// tree written with ordinary writes is complete on disk before it is renamed into place.
// Throws std::system_error naming the file when a file cannot be synced.
void sync_tree(const std::filesystem::path& root);

}  // namespace veltrona::platform
