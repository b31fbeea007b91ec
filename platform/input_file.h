#pragma once
// An input file opened once for all its readings: every reading starts again at the first
// byte of the same descriptor and ends at the size the file had when it was opened, so the
// readings of one check see one file, never another one put under its name meanwhile, and
// none of them can wait on a pipe or read a device without end. What the file was at the
// opening is kept, so that the caller can tell afterwards whether it changed.

#include "platform/sha256_stream.h"
#include "platform/unique_fd.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <system_error>

namespace veltrona::platform {

// What tells one version of a file from another: where it lives, its size, its last change.
struct FileState {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    bool operator==(const FileState&) const = default;
};

// The state of an open file, and of what a path names now; `error` set when unknown.
FileState state_of(const UniqueFd& file, std::error_code& error);
FileState state_of(const std::filesystem::path& path, std::error_code& error);
// Moves the descriptor back to the file's first byte.
void seek_to_start(const UniqueFd& file, std::error_code& error);

// How a file differs at the end of its readings from the file opened.
struct FileChange {
    bool contents = false;  // the open file itself has another size or time of last change
    bool renamed = false;   // its name now names another file, or nothing
    bool any() const { return contents || renamed; }
};

class InputFile {
public:
    // Opens the path for reading without waiting (a pipe without a writer), and keeps it
    // open only when it names a regular file.
    explicit InputFile(const std::filesystem::path& path);
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    bool is_open() const { return static_cast<bool>(fd_); }
    // When not open: the system's error, or none when the path names no regular file.
    const std::error_code& open_error() const { return open_error_; }
    // The size at the opening, which bounds every reading.
    std::uint64_t size() const { return opened_.size; }

    // Starts a reading at the first byte.
    void rewind(std::error_code& error);
    // Up to `size` bytes of the reading; 0 at the end of the file as it was opened.
    std::size_t read(char* buffer, std::size_t size, std::error_code& error);

    // What changed since the opening; an open file whose properties cannot be read any
    // more counts as changed.
    FileChange changes() const;

    // SHA-256 of the bytes of the first reading that went to the end, hashed as they were
    // read; when no reading did, the file is read once more for it. Nothing when the file is
    // not open or cannot be read to its end.
    std::optional<std::string> sha256();

    // Called after each block a reading takes, with the bytes read so far in that reading.
    void note_reads(std::function<void(std::uint64_t position)> note) { note_reads_ = std::move(note); }
    // Once `stop` is requested, every further read fails (operation_canceled) instead of
    // taking a block, so a long reading ends at its next block and the parser unwinds itself.
    void stop_reading_on(std::stop_token stop) { stop_ = std::move(stop); }
    // Whether a read was refused because of the stop.
    bool stopped() const { return stopped_; }

    // read() in parts, for a reading whose blocks are taken on another thread than the one
    // that uses them: take_block() reads and hashes without looking at the stop or noting the
    // position; refuse_if_stopped() and note_position() are left to the user's thread.
    std::size_t take_block(char* buffer, std::size_t size, std::error_code& error);
    // The bytes of the current reading taken so far.
    std::uint64_t position() const { return opened_.size - left_; }
    // Whether the stop is requested; a read is then refused and stopped() tells it.
    bool refuse_if_stopped();
    void note_position(std::uint64_t position) const {
        if (note_reads_) note_reads_(position);
    }

private:
    std::filesystem::path path_;
    UniqueFd fd_;
    std::error_code open_error_;
    FileState opened_;
    std::uint64_t left_ = 0;  // bytes the current reading may still take
    Sha256 reading_hash_;     // over the current reading, until one reaches the end
    std::optional<std::string> sha256_;
    std::function<void(std::uint64_t)> note_reads_;
    std::stop_token stop_;
    bool stopped_ = false;
};

}  // namespace veltrona::platform
