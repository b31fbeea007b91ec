#pragma once
// Taking the program's temporary mark (platform/leftovers.h) off a file that is about to
// become a finished one: a finished report or JSON file must never look like a leftover,
// whatever name it has. Made beside the mark itself, in leftovers_posix.cpp and
// leftovers_windows.cpp.

namespace veltrona::platform {

// Removes the mark from the file open under `fd`; best effort, as setting it is.
void clear_own_temporary_mark(int fd) noexcept;

}  // namespace veltrona::platform
