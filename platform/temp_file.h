#pragma once
// An anonymous temporary file: it has no name in the file system and disappears
// when closed, so nothing is left behind whatever way the process ends.

#include "platform/unique_fd.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace veltrona::platform {

class AnonymousTempFile {
public:
    // Created in platform::temporary_folder(). Throws std::system_error naming the folder.
    AnonymousTempFile();
    explicit AnonymousTempFile(const std::filesystem::path& folder);

    // Writes bytes at `offset`, growing the file when they reach beyond its end. Several
    // threads may write distinct ranges at once. Throws std::system_error (a full disk, say).
    void write_at(std::uint64_t offset, std::string_view bytes);
    // Gives the disk space of a range back to the system where the file system can;
    // the range then reads as zero bytes. Best effort: failures are ignored.
    void discard(std::uint64_t offset, std::uint64_t length) noexcept;
    // Reads up to `size` bytes at `offset` into `buffer`; returns the count (0 at the end).
    std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) const;

private:
    std::filesystem::path folder_;  // named in failures
    UniqueFd fd_;
};

}  // namespace veltrona::platform
