#pragma once
// Files that come with the program (the official schema set, the window's images): beside the
// executable in a build tree or an unpacked folder, or in the data folder of an installed tree,
// "<prefix>/share/veltrona" for a program in "<prefix>/bin".

#include <filesystem>

namespace veltrona::platform {

// `relative` beside the program when it is there, else in the data folder reached from the
// program's own folder when it is there; beside the program when neither has it, so that a
// message about a missing file names the first place looked at.
std::filesystem::path shipped_path(const std::filesystem::path& relative);

// The same, for a program whose executable lies in `program_folder`.
std::filesystem::path shipped_path(const std::filesystem::path& relative, const std::filesystem::path& program_folder);

}  // namespace veltrona::platform
