#pragma once
// Recognising a ZIP archive by its structure, without extracting anything.

#include <filesystem>

namespace veltrona::platform {

// True when libzip opens the file read-only with its consistency checks: an
// end-of-central-directory record and a central directory that agree with the entries.
// No entry is read or extracted.
bool is_zip_archive(const std::filesystem::path& path);

}  // namespace veltrona::platform
