#pragma once
// Temporary files and folders that a writer keeps beside its target carry the program's own
// mark (an extended attribute) and an advisory lock for as long as the writer works with
// them. A process killed on the way cannot remove its temporaries, but its lock goes with
// it, so a later run can tell such leftovers from the work of a writer that is still alive,
// and from anything else that merely has a similar name, and remove them.

#include <filesystem>
#include <string_view>

namespace veltrona::platform {

// Marks the file or folder open under `fd` as this program's temporary, and as in use until
// the descriptor is closed. Best effort: where the file system has no extended attributes
// the mark is missing and the entry is never taken for a leftover.
void mark_own_temporary(int fd) noexcept;

// Removes the entries of `folder` named `prefix`, six letters or digits (the random part
// of mkstemp and mkdtemp), then `suffix`, that carry the program's mark and that no live
// process holds: what interrupted runs left behind. Only a regular file with no other link,
// or a marked folder with its content, is removed; symbolic links, other kinds of files and
// unmarked entries (a user's own file with such a name) stay. Failures are ignored.
void remove_leftovers(const std::filesystem::path& folder, std::string_view prefix, std::string_view suffix) noexcept;

}  // namespace veltrona::platform
