#pragma once
// An open file descriptor owned by one object and closed when it goes, and the few plain
// operations the checks need on one: open for reading, read, the properties of a path.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

namespace veltrona::platform {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset() noexcept;
    // Gives up ownership: the caller closes the descriptor.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

// Opens an existing file for reading; an empty descriptor and `error` set when it fails.
UniqueFd open_for_reading(const std::filesystem::path& path, std::error_code& error);

// Opens a path for reading and tells whether it is a regular file, without waiting for a
// writer when it names a pipe: an empty descriptor and `error` set when it cannot be opened.
UniqueFd open_for_reading_at_once(const std::filesystem::path& path, std::error_code& error, bool& regular_file);

// Reads up to `size` bytes; 0 at the end of the file. Interrupted reads are retried.
std::size_t read_some(const UniqueFd& file, char* buffer, std::size_t size, std::error_code& error);

// What a path names, read without opening it.
struct PathKind {
    bool regular_file = false;
    std::uint64_t size = 0;
};
PathKind path_kind(const std::filesystem::path& path, std::error_code& error);

// Writes the bytes to a new or truncated file. Throws std::system_error naming the file.
void write_whole_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace veltrona::platform
