#include "platform/temp_folder.h"

#include "platform/text.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace veltrona::platform {
namespace {

bool writable_folder(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_directory(folder, error) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::filesystem::path temporary_folder() {
    std::vector<std::filesystem::path> candidates;
    for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') candidates.emplace_back(value);
    }
    candidates.emplace_back("/tmp");
    candidates.emplace_back("/var/tmp");
    std::string tried;
    for (const auto& folder : candidates) {
        if (writable_folder(folder)) return folder;
        tried += (tried.empty() ? "" : ", ") + quoted(folder.string());
    }
    throw std::system_error(ENOENT, std::generic_category(),
                            "Brak folderu na pliki tymczasowe, w ktorym mozna zapisywac (sprawdzono: " + tried + ")");
}

}  // namespace veltrona::platform
