#pragma once
// Writing a result into a character device or a pipe (/dev/null, /dev/stdout of a pipeline,
// a FIFO another program reads): such a target is opened as it is and written in order;
// it is never created, truncated or replaced.

#include <filesystem>
#include <string>
#include <string_view>

namespace veltrona::platform {

class StreamOutput {
public:
    // Opens `target` for writing (a pipe waits for its reader). Throws FileError, also when
    // what opened is no character device or pipe (the name was replaced meanwhile).
    explicit StreamOutput(std::filesystem::path target);
    ~StreamOutput();
    StreamOutput(const StreamOutput&) = delete;
    StreamOutput& operator=(const StreamOutput&) = delete;

    void write(std::string_view bytes);  // throws FileError
    void finish();                       // writes what is buffered; throws FileError

private:
    static constexpr std::size_t BUFFER_SIZE = 1 << 16;
    void flush();

    std::filesystem::path target_;
    int fd_ = -1;
    std::string buffer_;
};

}  // namespace veltrona::platform
