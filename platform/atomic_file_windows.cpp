#include "platform/atomic_file.h"

#include "platform/temporary_mark.h"
#include "platform/windows_files.h"

#include <io.h>
#include <windows.h>

#include <utility>

namespace veltrona::platform {

// Windows has no unnamed files: the temporary file has its name ".{stem}-XXXXXX.tmp" from
// the start and is removed on every way out the process survives.
void AtomicFileWriter::open_temporary(const std::filesystem::path& /*folder*/) {
    fd_ = create_new_file(temp_pattern(), temp_);
}

void AtomicFileWriter::flush() {
    write_all(fd_, buffer_, temp_);
    buffer_.clear();
}

void AtomicFileWriter::commit() {
    flush();
    flush_to_disk(fd_, target_);
    // The finished file does not carry the temporary mark under its final name; taken off
    // as late as the open file allows, so that a killed run leaves a marked temporary.
    clear_own_temporary_mark(fd_);
    // An open file cannot be renamed on Windows; the bytes are on disk, so closing loses none.
    ::_close(std::exchange(fd_, -1));
    replace_file(temp_, target_);
    committed_ = true;
}

void AtomicFileWriter::discard() noexcept {
    if (fd_ >= 0) ::_close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::DeleteFileW(temp_.c_str());
}

}  // namespace veltrona::platform
