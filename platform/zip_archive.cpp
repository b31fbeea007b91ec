#include "platform/zip_archive.h"

#include <zip.h>

namespace veltrona::platform {

bool is_zip_archive(const std::filesystem::path& path) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive == nullptr) return false;
    zip_discard(archive);
    return true;
}

}  // namespace veltrona::platform
