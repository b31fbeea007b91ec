#pragma once
// Standard streams that a caller closed (`>&-`) stay closed for the program's own files.

#include <filesystem>

namespace veltrona::platform {

// Puts a descriptor that refuses every write in the place of a closed standard output or
// error stream, and one that reads nothing in the place of a closed standard input. Without
// it the first file the program opens would take the number of the closed stream, and what
// the program prints would land in that file; with it, printing fails as it should.
void hold_closed_standard_streams() noexcept;

// Whether the error stream is a terminal a person watches (not a file or a pipe).
bool standard_error_is_terminal() noexcept;

// Copies every byte of standard input, unchanged (binary), into a new file `target`.
// Throws std::system_error when standard input cannot be read, FileError when the file
// cannot be written.
void copy_standard_input(const std::filesystem::path& target);

}  // namespace veltrona::platform
