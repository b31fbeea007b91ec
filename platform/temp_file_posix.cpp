/*
 * Implements the anonymous temporary file on a POSIX descriptor held in a UniqueFd.
 * open_anonymous() supplies a file without a lasting name, and folder_ is kept so that later read
 * and write failures can still say where the file lies. write_at() and read_at() pass explicit
 * offsets to the kernel, so neither depends on a seek or on the other's position.
 */
#include "platform/temp_file.h"

#include "platform/temp_folder.h"
#include "platform/text.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <utility>
#include <unistd.h>

namespace veltrona::platform {
namespace {

// The failure names the folder: a full or closed temporary folder is something the user
// can put right once they know which one it is.
[[noreturn]] void throw_errno(const std::string& what, const std::filesystem::path& folder) {
    throw std::system_error(errno, std::generic_category(), what + " w folderze " + quoted(folder.string()));
}

int open_anonymous(const std::filesystem::path& folder) {
    int fd = -1;
#ifdef O_TMPFILE
    // O_TMPFILE is given the folder, not a file name; mode 0600 limits the file to its owner.
    fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
#endif
    // File systems without O_TMPFILE: create a unique name and unlink it at once.
    std::string pattern = (folder / "veltrona-spool-XXXXXX").string();
    // mkostemp creates the file exclusively and puts its real name into `pattern`. After the
    // unlink the open descriptor alone keeps the file alive.
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) throw_errno("Nie mozna utworzyc pliku tymczasowego", folder);
    ::unlink(pattern.c_str());
    return fd;
}

}  // namespace

AnonymousTempFile::AnonymousTempFile() : AnonymousTempFile(temporary_folder()) {}

AnonymousTempFile::AnonymousTempFile(const std::filesystem::path& folder) : folder_(folder), fd_(open_anonymous(folder)) {}


void AnonymousTempFile::write_at(std::uint64_t offset, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::pwrite(fd_.get(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0) {
            // An interrupted call wrote nothing, so the same bytes go to the same offset again.
            if (errno == EINTR) continue;
            throw_errno("Nie mozna zapisac pliku tymczasowego", folder_);
        }
        // Offset and remaining bytes move together, so a partial write continues exactly where it
        // stopped.
        offset += static_cast<std::uint64_t>(written);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The file keeps its length, so a discarded range can be written again at the same offset.
void AnonymousTempFile::discard(std::uint64_t offset, std::uint64_t length) noexcept {
#ifdef FALLOC_FL_PUNCH_HOLE
    ::fallocate(fd_.get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                static_cast<off_t>(length));
#else
    (void)offset;
    (void)length;
#endif
}

std::size_t AnonymousTempFile::read_at(std::uint64_t offset, char* buffer, std::size_t size) const {
    for (;;) {
        // A short count is passed on as it is; a caller that needs more has to read again from the
        // new offset.
        ssize_t got = ::pread(fd_.get(), buffer, size, static_cast<off_t>(offset));
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) throw_errno("Nie mozna odczytac pliku tymczasowego", folder_);
    }
}

}  // namespace veltrona::platform
