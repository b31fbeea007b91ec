#pragma once
// Replacing a folder as a whole.

#include <filesystem>

namespace veltrona::platform {

// Puts the folder `from` in the place of the folder `to`. Both names are exchanged in one
// step, so `to` names a complete folder at every moment, even when the process is killed,
// and the former `to` is then found under `from`. A missing `to` is simply renamed into
// place; when another process puts a folder there first, the two are exchanged. Where the file system cannot exchange names, `to` is first moved aside to
// "{to}-poprzedni", and moved back when the second rename fails.
// Throws std::filesystem::filesystem_error.
void put_folder_in_place(const std::filesystem::path& from, const std::filesystem::path& to);

// The second way alone: `to` moved aside to "{to}-poprzedni", `from` renamed into its place
// (or `to` moved back when that fails), then the former `to` renamed to `from`.
void put_folder_in_place_by_moving_aside(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace veltrona::platform
