/*
 * Keeps temporary data in a file reached only through its descriptor. open_anonymous() obtains
 * that descriptor, the object holds it in fd_, and moving hands it over so that one object closes
 * it. Reads and writes carry their own offsets, so no shared file position is involved.
 */
#include "platform/temp_file.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <utility>
#include <unistd.h>

namespace veltrona::platform {
namespace {

// Takes the reason from errno, so it must directly follow the failed call.
[[noreturn]] void throw_errno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

int open_anonymous(const std::filesystem::path& folder) {
    int fd = -1;
#ifdef O_TMPFILE
    fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Any failure here leads to the named attempt below, whose own errno is the one reported.
    if (fd >= 0) return fd;
#endif
    // File systems without O_TMPFILE: create a unique name and unlink it at once.
    std::string pattern = (folder / "veltrona-spool-XXXXXX").string();
    // The chosen name is written into `pattern` itself, so the unlink below sees the real one.
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) throw_errno("Nie mozna utworzyc pliku tymczasowego");
    ::unlink(pattern.c_str());
    return fd;
}

}  // namespace

AnonymousTempFile::AnonymousTempFile() : AnonymousTempFile(std::filesystem::temp_directory_path()) {}

AnonymousTempFile::AnonymousTempFile(const std::filesystem::path& folder) : fd_(open_anonymous(folder)) {}

AnonymousTempFile::~AnonymousTempFile() {
    // -1 marks an object whose descriptor was moved away.
    if (fd_ >= 0) ::close(fd_);
}

AnonymousTempFile::AnonymousTempFile(AnonymousTempFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

AnonymousTempFile& AnonymousTempFile::operator=(AnonymousTempFile&& other) noexcept {
    // Without this check, self-assignment would close the descriptor and then keep its dead
    // number.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void AnonymousTempFile::write_at(std::uint64_t offset, std::string_view bytes) {
    while (!bytes.empty()) {
        // pwrite may take only part of the bytes: if 10,000 of 16,384 are written, the next turn
        // puts 6,384 at offset + 10,000.
        ssize_t written = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0) {
            if (errno == EINTR) continue;
            throw_errno("Nie mozna zapisac pliku tymczasowego");
        }
        offset += static_cast<std::uint64_t>(written);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Punching a hole keeps the file's length, so the offsets of other data stay valid.
void AnonymousTempFile::discard(std::uint64_t offset, std::uint64_t length) noexcept {
#ifdef FALLOC_FL_PUNCH_HOLE
    ::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                static_cast<off_t>(length));
#else
    (void)offset;
    (void)length;
#endif
}

// One successful pread ends the call, so the count can be smaller than `size`; only an interrupted
// read is repeated.
std::size_t AnonymousTempFile::read_at(std::uint64_t offset, char* buffer, std::size_t size) const {
    for (;;) {
        ssize_t got = ::pread(fd_, buffer, size, static_cast<off_t>(offset));
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) throw_errno("Nie mozna odczytac pliku tymczasowego");
    }
}

}  // namespace veltrona::platform
