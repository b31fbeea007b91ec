#include "platform/own_temporary_folder.h"

#include "platform/leftovers.h"

#include <fcntl.h>
#include <stdlib.h>

#include <cerrno>
#include <system_error>

namespace veltrona::platform {

OwnTemporaryFolder::OwnTemporaryFolder(const std::filesystem::path& parent, const std::string& prefix) {
    remove_leftovers(parent, prefix, "");
    // Another run cleaning the same parent may take a new folder before it is marked; then
    // the next name is tried.
    for (int attempt = 0;; ++attempt) {
        std::string pattern = (parent / (prefix + "XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category(), pattern);
        path_ = pattern;
        held_ = hold_new_folder(path_);
        if (held_) return;
        if (attempt == 9) throw std::system_error(EBUSY, std::generic_category(), pattern);
    }
}

OwnTemporaryFolder::~OwnTemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace veltrona::platform
