/*
 * Prepares the target's folder and a marked temporary file, then collects written bytes in a
 * buffer that goes out through flush(). Destruction without a commit discards the temporary.
 */
#include "platform/atomic_file.h"

#include "platform/errors.h"
#include "platform/leftovers.h"
#include "platform/utf8_path.h"

#include <utility>

namespace veltrona::platform {
namespace {

namespace fs = std::filesystem;

void create_folders(const fs::path& folder) {
    if (folder.empty()) return;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) throw FileError(error.value(), folder);
}

}  // namespace

FileError::FileError(int error_number, const std::filesystem::path& path)
    : std::system_error(error_number, std::generic_category()), text_(os_error_text(error_number, path)) {}

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target) : target_(std::move(target)) {
    fs::path folder = target_.parent_path();
    create_folders(folder);
    fs::path where = folder.empty() ? fs::path(".") : folder;
    // The prefix must match the start of temp_pattern(): for raport.html both begin with
    // ".raport-".
    remove_leftovers(where, "." + utf8_of(target_.stem()) + "-", TEMP_SUFFIX);
    open_temporary(where);
    mark_own_temporary(fd_);
    buffer_.reserve(BUFFER_SIZE);
}

std::string AtomicFileWriter::temp_pattern() const {
    const std::string name = "." + utf8_of(target_.stem()) + "-XXXXXX" + std::string(TEMP_SUFFIX);
    return utf8_of(target_.parent_path() / path_of_utf8(name));
}

AtomicFileWriter::~AtomicFileWriter() {
    if (!committed_) discard();
}

void AtomicFileWriter::write(std::string_view bytes) {
    // Pending bytes leave first, which keeps their order and means the assign() below never
    // overwrites any. With 131000 bytes pending, 100 more exceed 131072 and cause a flush.
    if (buffer_.size() + bytes.size() > BUFFER_SIZE) flush();
    if (bytes.size() >= BUFFER_SIZE) {
        buffer_.assign(bytes);
        flush();
    } else {
        buffer_.append(bytes);
    }
}

}  // namespace veltrona::platform
