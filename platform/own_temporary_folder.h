#pragma once
// A new, empty folder "{prefix}{random}" in a parent folder, removed with its content when
// the object goes away. It carries the program's mark and is held as in use while it exists
// (platform/leftovers.h); folders of that name that killed runs left in the parent are
// removed first.

#include "platform/unique_fd.h"

#include <filesystem>
#include <string>

namespace veltrona::platform {

class OwnTemporaryFolder {
public:
    // Throws std::system_error naming the folder it could not make.
    OwnTemporaryFolder(const std::filesystem::path& parent, const std::string& prefix);
    ~OwnTemporaryFolder();
    OwnTemporaryFolder(const OwnTemporaryFolder&) = delete;
    OwnTemporaryFolder& operator=(const OwnTemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    UniqueFd held_;  // holds the in-use mark
};

}  // namespace veltrona::platform
