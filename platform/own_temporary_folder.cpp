/*
 * Makes a uniquely named folder after clearing leftovers of the same prefix, and keeps a marked
 * descriptor to it for the object's lifetime.
 */
#include "platform/own_temporary_folder.h"

#include "platform/leftovers.h"

#include <fcntl.h>
#include <stdlib.h>

#include <cerrno>
#include <system_error>

namespace veltrona::platform {

OwnTemporaryFolder::OwnTemporaryFolder(const std::filesystem::path& parent, const std::string& prefix) {
    remove_leftovers(parent, prefix, "");
    std::string pattern = (parent / (prefix + "XXXXXX")).string();
    // mkdtemp replaces the X letters in place, so pattern holds the real name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category(), pattern);
    path_ = pattern;
    held_ = UniqueFd(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (held_) mark_own_temporary(held_.get());
}

OwnTemporaryFolder::~OwnTemporaryFolder() {
    std::error_code ignored;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace veltrona::platform
