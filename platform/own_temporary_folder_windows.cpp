#include "platform/own_temporary_folder.h"

#include "platform/leftovers.h"
#include "platform/random_name.h"
#include "platform/utf8_path.h"
#include "platform/windows_text.h"

#include <windows.h>

#include <system_error>

namespace veltrona::platform {

OwnTemporaryFolder::OwnTemporaryFolder(const std::filesystem::path& parent, const std::string& prefix) {
    remove_leftovers(parent, prefix, "");
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = with_random_letters(utf8_of(parent / path_of_utf8(prefix + "XXXXXX")));
        path_ = path_of_utf8(name);
        if (!::CreateDirectoryW(path_.c_str(), nullptr)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_ALREADY_EXISTS) continue;
            throw std::system_error(errno_of_windows_error(error), std::generic_category(), name);
        }
        // A cleaning run may take the new folder before it is held; then the next name is tried.
        held_ = hold_new_folder(path_);
        if (held_) return;
    }
    throw std::system_error(EEXIST, std::generic_category(), utf8_of(parent / path_of_utf8(prefix)));
}

OwnTemporaryFolder::~OwnTemporaryFolder() {
    held_.reset();  // the folder can go once this process lets go of it
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace veltrona::platform
