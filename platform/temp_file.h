#pragma once
// An anonymous temporary file: it has no name in the file system and disappears
// when closed, so nothing is left behind whatever way the process ends.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace veltrona::platform {

class AnonymousTempFile {
public:
    // Created in the system's temporary folder (TMPDIR honoured). Throws std::system_error.
    AnonymousTempFile();
    explicit AnonymousTempFile(const std::filesystem::path& folder);
    ~AnonymousTempFile();
    AnonymousTempFile(AnonymousTempFile&& other) noexcept;
    AnonymousTempFile& operator=(AnonymousTempFile&& other) noexcept;
    AnonymousTempFile(const AnonymousTempFile&) = delete;
    AnonymousTempFile& operator=(const AnonymousTempFile&) = delete;

    // Appends bytes at the end. Throws std::system_error (a full disk, for instance).
    void append(std::string_view bytes);
    // Reads up to `size` bytes at `offset` into `buffer`; returns the count (0 at the end).
    std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) const;
    std::uint64_t size() const { return size_; }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// Reads a temporary file line by line from its start; several readers may run side by side.
class LineReader {
public:
    explicit LineReader(const AnonymousTempFile& file) : file_(&file) {}
    // The next line without its LF, or false at the end.
    bool next(std::string& line);

private:
    const AnonymousTempFile* file_;
    std::uint64_t offset_ = 0;
    std::string buffer_;
    std::size_t buffer_pos_ = 0;
};

}  // namespace veltrona::platform
