#pragma once
// Small file helpers for tests: a temporary folder removed at the end, reading and writing.

#include <filesystem>
#include <set>
#include <string>

namespace veltrona::testing {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Writes `content` to a file in the folder and returns its path.
    std::filesystem::path write(const std::string& name, const std::string& content) const;

private:
    std::filesystem::path path_;
};

std::string read_text(const std::filesystem::path& path);
// The names in a folder (not below it).
std::set<std::string> entries(const std::filesystem::path& folder);
void write_text(const std::filesystem::path& path, const std::string& content);

// Replaces the first occurrence of `from` (which must occur) with `to`.
std::string replace_once(std::string text, const std::string& from, const std::string& to);

std::filesystem::path source_path(const std::string& relative);  // under the project's folder
std::filesystem::path official_schema();  // the Ministry's main schema of the bundled set, compiling offline
std::string valid_sample();                                       // text of the valid example file
std::string example_text(const std::string& name);                // text of a file in examples/

}  // namespace veltrona::testing
