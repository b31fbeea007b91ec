#include "platform/file_sync.h"

#include <vector>

namespace veltrona::platform {

namespace fs = std::filesystem;

void sync_tree(const fs::path& root) {
    std::vector<fs::path> folders{root};
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_symlink()) continue;
        if (entry.is_directory()) {
            folders.push_back(entry.path());
        } else if (entry.is_regular_file()) {
            sync_file(entry.path());
        }
    }
    // Deepest first: a folder's entries are on disk before the folder that names it.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) sync_folder(*it);
}

}  // namespace veltrona::platform
