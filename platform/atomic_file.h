#pragma once
// Writing a file for the user without ever leaving it half-written: the bytes go to a
// temporary file beside the target, which one rename puts in place when all is written.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace veltrona::platform {

// A failed file-system operation; what() reads as the operating system describes it,
// naming the file: "[Errno 28] No space left on device: '/home/a/raport.html'".
class FileError : public std::system_error {
public:
    FileError(int error_number, const std::filesystem::path& path);
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

// Creates missing folders of `target` and a temporary file ".{stem}-XXXXXX.tmp" in the
// target's folder. write() buffers; commit() flushes, syncs, closes and renames the
// temporary file onto the target, replacing a file of that name. Until commit() has
// succeeded the target is untouched, and the temporary file is removed on every way out
// (an error here, an exception in the caller, destruction without commit).
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path target);  // throws FileError
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void write(std::string_view bytes);  // throws FileError
    void commit();                       // throws FileError

    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temp_path() const { return temp_; }

private:
    void flush();
    void discard() noexcept;

    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    std::string buffer_;
    bool committed_ = false;
};

}  // namespace veltrona::platform
