#include "pipeline/schema_install.h"

#include "platform/file_sync.h"
#include "platform/folder_swap.h"
#include "platform/utf8_path.h"

#include <system_error>

namespace veltrona::core {
namespace {

std::filesystem::path with_suffix(const std::filesystem::path& folder, const char* suffix) {
    return folder.parent_path() / platform::path_of_utf8(platform::utf8_of(folder.filename()) + suffix);
}

}  // namespace

void install_schema_folder(const std::filesystem::path& staging, const std::filesystem::path& cache,
                           const FolderRename& put) {
    namespace fs = std::filesystem;
    const fs::path fresh = with_suffix(cache, "-nowy");
    fs::remove_all(fresh);
    fs::remove_all(with_suffix(cache, "-poprzedni"));
    try {
        fs::copy(staging, fresh, fs::copy_options::recursive);
        // Every file on disk before the swap: after a power cut the cache is the old set or
        // the complete new one, never files that were named but not yet written.
        platform::sync_tree(fresh);
        (put ? put : platform::put_folder_in_place)(fresh, cache);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(fresh, ignored);
        throw;
    }
    platform::sync_folder(cache.parent_path());
    // The former cache: should this fail, the next installation removes it.
    std::error_code ignored;
    fs::remove_all(fresh, ignored);
}

}  // namespace veltrona::core
