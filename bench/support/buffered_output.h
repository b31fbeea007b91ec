#pragma once
// Text written in large blocks: callers append to buffer() and call record_done() after
// each record; the buffer goes to the file once it holds a few MiB. Without a path
// nothing is written and only the number of bytes is kept, which lets a generator
// measure a document before writing it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace veltrona::bench {

class BufferedOutput {
public:
    // Creates or truncates the file; throws std::system_error when it cannot be opened.
    explicit BufferedOutput(const std::optional<std::filesystem::path>& path);
    ~BufferedOutput();
    BufferedOutput(const BufferedOutput&) = delete;
    BufferedOutput& operator=(const BufferedOutput&) = delete;

    std::string& buffer() { return buffer_; }
    void record_done() {
        if (buffer_.size() >= FLUSH_AT) flush();
    }
    // Bytes handed over so far, written or not.
    std::uint64_t bytes() const { return flushed_ + buffer_.size(); }
    // Writes what is left and closes the file; throws std::system_error on a write error.
    void close();

private:
    static constexpr std::size_t FLUSH_AT = std::size_t{4} << 20;
    void flush();

    int fd_ = -1;
    std::filesystem::path path_;
    std::string buffer_;
    std::uint64_t flushed_ = 0;
};

}  // namespace veltrona::bench
