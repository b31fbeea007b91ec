#pragma once
// What a path named for a result (the HTML report, the JSON result) is before anything is
// written there, so that a result never replaces a device, a link, a folder or an input.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace veltrona::platform {

// Tells files apart whatever names lead to them: device and inode (volume and file index
// on Windows).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t number = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file `path` leads to, links followed; nothing when it cannot be read.
std::optional<FileIdentity> file_identity(const std::filesystem::path& path) noexcept;

enum class OutputKind {
    new_file,       // nothing of that name yet (or it cannot be looked at): a file is created
    regular_file,   // a regular file, or a link to one: replaced where it lives
    stream,         // a character device or a pipe: written in order, never replaced
    folder,         // refused
    dangling_link,  // a link that leads nowhere; refused
    other,          // a socket, a block device...; refused
};

struct OutputTarget {
    OutputKind kind = OutputKind::new_file;
    // Where the bytes go: the target itself, or for a link the file it leads to.
    std::filesystem::path written;
    std::optional<FileIdentity> identity;  // of what is there now
};

OutputTarget examine_output_target(const std::filesystem::path& target);

}  // namespace veltrona::platform
