#include "schema_setup/schema_install.h"

#include "platform/file_sync.h"
#include "platform/folder_swap.h"
#include "platform/own_temporary_folder.h"
#include "platform/utf8_path.h"


namespace veltrona::schema_setup {
namespace {

std::filesystem::path with_suffix(const std::filesystem::path& folder, const char* suffix) {
    return folder.parent_path() / platform::path_of_utf8(platform::utf8_of(folder.filename()) + suffix);
}

}  // namespace

void install_schema_folder(const std::filesystem::path& staging, const std::filesystem::path& cache,
                           const FolderRename& put) {
    namespace fs = std::filesystem;
    // The one name every installation once shared, and the folder moved aside where names
    // cannot be exchanged: leftovers of interrupted installations.
    fs::remove_all(with_suffix(cache, "-nowy"));
    fs::remove_all(with_suffix(cache, "-poprzedni"));
    // A name of its own for each installation: programs started together each copy to their
    // own folder, and each puts a complete set in place; the last one stays.
    platform::OwnTemporaryFolder fresh(cache.parent_path(), platform::utf8_of(cache.filename()) + "-nowy-");
    fs::copy(staging, fresh.path(), fs::copy_options::recursive);
    // Every file on disk before the swap: after a power cut the cache is the old set or
    // the complete new one, never files that were named but not yet written.
    platform::sync_tree(fresh.path());
    (put ? put : platform::put_folder_in_place)(fresh.path(), cache);
    platform::sync_folder(cache.parent_path());
    // The former cache, now under the new folder's name, is removed with `fresh`.
}

}  // namespace veltrona::schema_setup
