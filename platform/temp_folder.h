#pragma once
// The folder for the program's temporary files. TMPDIR (or TMP, TEMP, TEMPDIR) names it
// when it points at a folder the program can write to; otherwise the system's usual
// folders serve, so that a stale variable never costs a run.

#include <filesystem>
#include <vector>

namespace veltrona::platform {

// The first usable folder: the variables in the order above, then /tmp and /var/tmp.
// Throws std::system_error naming every folder tried when none can be written to.
std::filesystem::path temporary_folder();

// The folders temporary_folder() tries, in order, and its test of one.
std::vector<std::filesystem::path> temporary_folder_candidates();
bool writable_folder(const std::filesystem::path& folder);

}  // namespace veltrona::platform
