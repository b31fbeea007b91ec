#pragma once
// Windows only: the file operations the writers of temporary files share.

#include <filesystem>
#include <string>
#include <string_view>

namespace veltrona::platform {

// Creates a new file named `pattern` with its "XXXXXX" replaced by random letters, open for
// reading and writing under the returned C runtime descriptor. While it is open no other
// process can delete or rename it. Throws FileError naming the pattern.
int create_new_file(const std::string& pattern, std::filesystem::path& created);

// Writes every byte; throws FileError naming `path`.
void write_all(int fd, std::string_view bytes, const std::filesystem::path& path);

// Writes the file's data through to the disk; throws FileError naming `path`.
void flush_to_disk(int fd, const std::filesystem::path& path);

// Renames `from` onto `to`, replacing a file of that name, written through to the disk.
// Throws FileError naming `to`.
void replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace veltrona::platform
