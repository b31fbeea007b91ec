/*
 * Goes through the candidate folders in order and returns the first that passes the writable test,
 * collecting the rejected ones for the error text.
 */
#include "platform/temp_folder.h"

#include "platform/text.h"
#include "platform/utf8_path.h"

#include <cerrno>
#include <string>
#include <system_error>

namespace veltrona::platform {

std::filesystem::path temporary_folder() {
    std::string tried;
    for (const auto& folder : temporary_folder_candidates()) {
        if (writable_folder(folder)) return folder;
        // After /tmp and /var/tmp fail, the list reads '/tmp', '/var/tmp'.
        tried += (tried.empty() ? "" : ", ") + quoted(utf8_of(folder));
    }
    throw std::system_error(ENOENT, std::generic_category(),
                            "Brak folderu na pliki tymczasowe, w ktorym mozna zapisywac (sprawdzono: " + tried + ")");
}

}  // namespace veltrona::platform
