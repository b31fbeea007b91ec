#pragma once
// Temporary files and folders that a writer keeps beside its target carry an advisory lock
// for as long as the writer works with them. A process killed on the way cannot remove its
// temporaries, but its lock goes with it, so a later run can tell such leftovers from the
// work of a writer that is still alive, and remove them.

#include <filesystem>
#include <string_view>

namespace veltrona::platform {

// Marks the file or folder open under `fd` as in use until the descriptor is closed.
// Best effort: where the file system has no locks the mark is simply missing.
void mark_in_use(int fd) noexcept;

// Removes the entries of `folder` named `prefix`, six letters or digits (the random part
// of mkstemp and mkdtemp), then `suffix`, that no live process marks as in use: what
// interrupted runs left behind. Folders go with their content. Failures are ignored.
void remove_leftovers(const std::filesystem::path& folder, std::string_view prefix, std::string_view suffix) noexcept;

}  // namespace veltrona::platform
