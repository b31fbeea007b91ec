#pragma once
// Temporary files and folders that a writer keeps beside its target carry the program's own
// mark (an extended attribute) and an advisory lock for as long as the writer works with
// them. A process killed on the way cannot remove its temporaries, but its lock goes with
// it, so a later run can tell such leftovers from the work of a writer that is still alive,
// and from anything else that merely has a similar name, and remove them.

#include "platform/unique_fd.h"

#include <filesystem>
#include <string_view>

namespace veltrona::platform {

// Marks the file or folder open under `fd` as this program's temporary, and as in use until
// the descriptor is closed. Best effort. The entry also goes into this process's list of
// temporaries in the per-user folder ("Veltrona_Dane/tymczasowe"), with its device and
// inode: where the file system has no extended attributes (FAT, some network shares) the
// list is what proves that the entry is the program's.
void mark_own_temporary(int fd) noexcept;

// Lists the file open under `fd` under `path`, the name it was just given (an unnamed file
// linked into its folder), as mark_own_temporary() does.
void list_own_temporary(int fd, const std::filesystem::path& path) noexcept;

// Once per process: removes the entries that the lists of ended runs name, when each is still
// the entry listed (same device and inode, a regular file with no other name or a folder) and
// nobody holds it, then those lists. A list of a live run is held and stays. Failures are
// ignored.
void remove_listed_leftovers_once() noexcept;

// Takes a folder this process has just made (mkdtemp) as its own: locked, checked to be
// still there under its name, then marked. Empty when a cleaning run took the folder
// first; the caller then makes another.
UniqueFd hold_new_folder(const std::filesystem::path& path) noexcept;

// Removes one entry when it is this program's temporary and nobody holds it, as
// remove_leftovers describes; the entry's name is not looked at.
void remove_if_abandoned(const std::filesystem::path& path) noexcept;

// Removes the entries of `folder` named `prefix`, six letters or digits (the random part
// of mkstemp and mkdtemp), then `suffix`, that carry the program's mark and that no live
// process holds: what interrupted runs left behind. Only a regular file with no other link,
// or a marked folder with its content, is removed, and an unmarked folder only while it is
// empty (a run killed before it could mark its new folder); symbolic links, other kinds of
// files and unmarked entries with content (a user's own file or folder with such a name)
// stay. Failures are ignored.
void remove_leftovers(const std::filesystem::path& folder, std::string_view prefix, std::string_view suffix) noexcept;

}  // namespace veltrona::platform
