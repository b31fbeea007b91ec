#pragma once
// The file side of the schema download: a staging folder beside the cache, writing
// staged files, and replacing the cache folder as a whole.

#include "platform/own_temporary_folder.h"

#include <filesystem>
#include <functional>

namespace veltrona::schema_setup {

// A new, empty folder "jpk-xsd-{random}" in `parent` for one download, removed with its
// content when the object goes away (platform/own_temporary_folder.h).
class StagingFolder : public platform::OwnTemporaryFolder {
public:
    explicit StagingFolder(const std::filesystem::path& parent) : OwnTemporaryFolder(parent, "jpk-xsd-") {}
};

using FolderRename = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;

// Copies `staging` to a new folder "{cache}-nowy-{random}" of its own beside the cache and
// puts that in the place of the cache folder with `put` (platform::put_folder_in_place unless
// given); the former cache, now under the new folder's name, is then removed. Leftovers
// "-nowy" and "-poprzedni" of interrupted installations are removed first. When `put` fails, the cache
// folder is as it was, the new folder is removed and the error passes on.
void install_schema_folder(const std::filesystem::path& staging, const std::filesystem::path& cache,
                           const FolderRename& put = {});

}  // namespace veltrona::schema_setup
