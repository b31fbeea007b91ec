#pragma once
// The file side of the schema download: a staging folder beside the cache, writing
// staged files, and replacing the cache folder as a whole.

#include <filesystem>
#include <functional>
#include <string_view>

namespace veltrona::core {

// A new, empty folder "jpk-xsd-{random}" in `parent`, removed with its content when the
// object goes away. It is marked as in use while it exists (platform/leftovers.h), and
// staging folders that killed downloads left in `parent` are removed first.
// Throws std::system_error.
class StagingFolder {
public:
    explicit StagingFolder(const std::filesystem::path& parent);
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    int fd_ = -1;  // holds the in-use mark
};

// Writes the bytes to a new or truncated file. Throws std::system_error naming the file.
void write_file(const std::filesystem::path& path, std::string_view bytes);

// Puts the folder `from` in the place of the folder `to`. Both names are exchanged in one
// step, so `to` names a complete folder at every moment, even when the process is killed,
// and the former `to` is then found under `from`. A missing `to` is simply renamed into
// place. Where the file system cannot exchange names, `to` is first moved aside to
// "{to}-poprzedni", and moved back when the second rename fails.
// Throws std::filesystem::filesystem_error.
void put_folder_in_place(const std::filesystem::path& from, const std::filesystem::path& to);

using FolderRename = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;

// Copies `staging` to "{cache}-nowy" and puts that in the place of the cache folder with
// `put` (put_folder_in_place unless given); the former cache, now under "-nowy", is then
// removed. Leftovers named "-nowy" or "-poprzedni" from an interrupted installation are
// removed first. When `put` fails, the cache folder is as it was, "-nowy" is removed and
// the error passes on.
void install_schema_folder(const std::filesystem::path& staging, const std::filesystem::path& cache,
                           const FolderRename& put = {});

}  // namespace veltrona::core
