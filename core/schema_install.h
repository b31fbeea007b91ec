#pragma once
// The file side of the schema download: a staging folder beside the cache, writing
// staged files, and replacing the cache folder as a whole.

#include <filesystem>
#include <functional>
#include <string_view>

namespace veltrona::core {

// A new, empty folder "jpk-xsd-{random}" in `parent`, removed with its content when the
// object goes away. Throws std::system_error.
class StagingFolder {
public:
    explicit StagingFolder(const std::filesystem::path& parent);
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Writes the bytes to a new or truncated file. Throws std::system_error naming the file.
void write_file(const std::filesystem::path& path, std::string_view bytes);

using FolderRename = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;

// Copies `staging` to "{cache}-nowy", moves the cache folder aside to "{cache}-poprzedni",
// renames "-nowy" to the cache's name and removes "-poprzedni". Leftovers of both names
// from an interrupted installation are removed first. When the last rename fails, the
// former cache folder is renamed back and the rename's error passes on. `rename` is
// std::filesystem::rename unless given.
void install_schema_folder(const std::filesystem::path& staging, const std::filesystem::path& cache,
                           const FolderRename& rename = {});

}  // namespace veltrona::core
