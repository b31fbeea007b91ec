#include "platform/part_file.h"

#include "platform/leftovers.h"
#include "platform/utf8_path.h"
#include "platform/windows_files.h"

#include <io.h>
#include <windows.h>

namespace veltrona::platform {

PartFile::PartFile(const std::filesystem::path& folder, const std::string& prefix, const std::string& suffix) {
    fd_ = create_new_file(utf8_of(folder / path_of_utf8(prefix + "XXXXXX" + suffix)), path_);
    mark_own_temporary(fd_);
}

PartFile::~PartFile() {
    if (fd_ >= 0) ::_close(fd_);
    if (!moved_) ::DeleteFileW(path_.c_str());  // a failure to remove it is ignored
}

void PartFile::write(std::string_view bytes) {
    write_all(fd_, bytes, path_);
}

void PartFile::sync() {
    flush_to_disk(fd_, path_);
}

// An open file cannot be renamed on Windows: the part file is closed first (its bytes are
// on disk since sync()), and stays held until then.
void PartFile::move_to(const std::filesystem::path& destination) {
    ::_close(fd_);
    fd_ = -1;
    replace_file(path_, destination);
    moved_ = true;
}

}  // namespace veltrona::platform
