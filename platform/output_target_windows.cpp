/*
 * Classifies an output path by comparing what the name itself is with what it leads to once links
 * are followed. The result starts as a new file at the target and is refined step by step, so each
 * early return hands back what is known so far.
 */
#include "platform/output_target.h"

#include <windows.h>

#include <system_error>

namespace veltrona::platform {

namespace fs = std::filesystem;

std::optional<FileIdentity> file_identity(const fs::path& path) noexcept {
    // Access 0 asks for no right to read or write the content, enough for querying metadata;
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder too.
    const HANDLE handle = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
    ::CloseHandle(handle);
    if (!known) return std::nullopt;
    // The two 32-bit halves form one number: high 1 and low 2 give 4294967298.
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

OutputTarget examine_output_target(const fs::path& target) {
    OutputTarget found{.kind = OutputKind::new_file, .written = target, .identity = std::nullopt};
    std::error_code error;
    const fs::file_status named = fs::symlink_status(target, error);
    if (error || !fs::exists(named)) return found;
    const bool link = fs::is_symlink(named);
    const fs::file_status led_to = fs::status(target, error);
    if (error || !fs::exists(led_to)) {
        // Any failure to follow a link lands here, not only a missing end.
        if (link) found.kind = OutputKind::dangling_link;
        return found;
    }
    found.identity = file_identity(target);
    if (fs::is_regular_file(led_to)) {
        found.kind = OutputKind::regular_file;
        if (link) {
            // Resolved to the real file so that a replacement happens there and leaves the link in
            // place.
            found.written = fs::canonical(target, error);
            if (error) found.kind = OutputKind::other;
        }
    } else if (fs::is_character_file(led_to) || fs::is_fifo(led_to)) {
        found.kind = OutputKind::stream;
    } else if (fs::is_directory(led_to)) {
        found.kind = OutputKind::folder;
    } else {
        found.kind = OutputKind::other;
    }
    return found;
}

}  // namespace veltrona::platform
