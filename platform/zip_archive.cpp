#include "platform/zip_archive.h"
#include "platform/utf8_path.h"

#include <zip.h>

namespace veltrona::platform {

bool is_zip_archive(const std::filesystem::path& path) {
    int error = 0;
    // libzip takes UTF-8 names on every system.
    const std::string name = utf8_of(path);
    zip_t* archive = zip_open(name.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive == nullptr) return false;
    zip_discard(archive);
    return true;
}

}  // namespace veltrona::platform
