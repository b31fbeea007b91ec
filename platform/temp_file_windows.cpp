/*
 * Implements the anonymous temporary file with a Win32 handle wrapped in a C runtime descriptor.
 * The file has a random name while it is open, and the delete-on-close flag removes it. Reads and
 * writes get the handle back through handle_of() and state their position in an OVERLAPPED made by
 * at(). Windows error codes are translated to errno values, so failures carry the generic
 * category.
 */
#include "platform/temp_file.h"

#include "platform/random_name.h"
#include "platform/temp_folder.h"
#include "platform/text.h"
#include "platform/utf8_path.h"
#include "platform/windows_text.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <system_error>

namespace veltrona::platform {
namespace {

// Depends on the thread's last error, so it has to follow the failed call directly.
[[noreturn]] void throw_last_error(const std::string& what, const std::filesystem::path& folder) {
    throw std::system_error(errno_of_windows_error(::GetLastError()), std::generic_category(),
                            what + " w folderze " + quoted(utf8_of(folder)));
}

// A file that Windows deletes when its last handle closes, however the process ends.
int open_anonymous(const std::filesystem::path& folder) {
    // A name already taken is answered with a new random one, up to 100 times; any other error
    // ends the attempts at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path name = path_of_utf8(with_random_letters(utf8_of(folder / "veltrona-spool-XXXXXX")));
        // CREATE_NEW refuses an existing name, so testing for the name and creating the file are
        // one step.
        const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (::GetLastError() == ERROR_FILE_EXISTS) continue;
            throw_last_error("Nie mozna utworzyc pliku tymczasowego", folder);
        }
        // On success the descriptor takes over the handle and closing it closes both. On failure
        // the handle still has to be closed separately.
        const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
        if (fd < 0) {
            ::CloseHandle(file);
            throw std::system_error(EMFILE, std::generic_category(), "Nie mozna utworzyc pliku tymczasowego");
        }
        return fd;
    }
    throw std::system_error(EEXIST, std::generic_category(), "Nie mozna utworzyc pliku tymczasowego");
}

// The handle is only borrowed: it still belongs to the descriptor and must not be closed by the
// caller.
HANDLE handle_of(const UniqueFd& fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd.get()));
}

// Splits a 64-bit offset into the two 32-bit halves Windows expects: 0x100004000 gives OffsetHigh
// 1 and Offset 0x4000.
OVERLAPPED at(std::uint64_t offset) {
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    place.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return place;
}

}  // namespace

AnonymousTempFile::AnonymousTempFile() : AnonymousTempFile(temporary_folder()) {}

AnonymousTempFile::AnonymousTempFile(const std::filesystem::path& folder) : folder_(folder), fd_(open_anonymous(folder)) {}

// Each call names its offset, so threads writing distinct ranges do not disturb each other.
void AnonymousTempFile::write_at(std::uint64_t offset, std::string_view bytes) {
    while (!bytes.empty()) {
        OVERLAPPED place = at(offset);
        DWORD written = 0;
        // WriteFile counts in 32 bits. The 1 GiB limit keeps the cast from losing high bits, and
        // the loop writes the rest.
        const auto size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!::WriteFile(handle_of(fd_), bytes.data(), size, &written, &place)) {
            throw_last_error("Nie mozna zapisac pliku tymczasowego", folder_);
        }
        offset += written;
        bytes.remove_prefix(written);
    }
}

// The space of a discarded range stays allocated until the file is closed.
void AnonymousTempFile::discard(std::uint64_t /*offset*/, std::uint64_t /*length*/) noexcept {}

std::size_t AnonymousTempFile::read_at(std::uint64_t offset, char* buffer, std::size_t size) const {
    OVERLAPPED place = at(offset);
    DWORD got = 0;
    // A request above 1 GiB comes back short, so the caller has to continue from offset plus the
    // returned count.
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!::ReadFile(handle_of(fd_), buffer, wanted, &got, &place)) {
        // With a position given, reading at the end of the file fails with this code; it is turned
        // into the count of 0 that callers expect.
        if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
        throw_last_error("Nie mozna odczytac pliku tymczasowego", folder_);
    }
    return got;
}

}  // namespace veltrona::platform
