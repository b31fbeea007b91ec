/*
 * Looks at the target once, on construction, and opens the one writer that suits it; write and
 * commit then go to whichever of the two is set.
 */
#include "platform/output_file.h"

#include "platform/output_target.h"

#include <cerrno>

namespace veltrona::platform {

OutputFile::OutputFile(const std::filesystem::path& target) {
    const OutputTarget found = examine_output_target(target);
    switch (found.kind) {
    case OutputKind::new_file:
    case OutputKind::regular_file:
        // The resolved path, not the target: for a link this is the file behind it, so the link
        // survives.
        file_.emplace(found.written);
        return;
    case OutputKind::stream:
        stream_.emplace(found.written);
        return;
    case OutputKind::folder:
        throw FileError(EISDIR, target);
    case OutputKind::dangling_link:
        throw FileError(ENOENT, target);
    case OutputKind::other:
        break;
    }
    throw FileError(EINVAL, target);
}

void OutputFile::write(std::string_view bytes) {
    if (file_) file_->write(bytes);
    else stream_->write(bytes);
}

void OutputFile::commit() {
    if (file_) file_->commit();
    else stream_->finish();
}

}  // namespace veltrona::platform
