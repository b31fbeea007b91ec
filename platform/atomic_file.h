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

// Gives the unnamed file open under `fd` (O_TMPFILE) a fresh name: `pattern` with its last
// "XXXXXX" replaced by random letters and digits. Throws FileError naming `named_in_errors`.
std::filesystem::path link_unnamed_file(int fd, const std::string& pattern, const std::filesystem::path& named_in_errors);

// Creates missing folders of `target` and an unnamed temporary file in the target's folder
// (on Windows, which has no unnamed files, a named one from the start).
// write() buffers; commit() flushes and syncs it, gives it the name ".{stem}-XXXXXX.tmp"
// beside the target and renames that onto the target, replacing a file of that name. Until
// commit() has succeeded the target is untouched. Because the file has no name while it is
// written, nothing is left behind on any way out: an error, an exception in the caller,
// destruction without commit, a folder that became read-only, or the process being killed
// anywhere but in the instant between naming and renaming. The temporary file is marked as
// in use (platform/leftovers.h) while it is written, and a new writer for the same target
// first removes such temporaries that a killed writer left. commit() takes the mark off
// in its last step before the rename, so a finished file never looks like a leftover, and
// gives it the mode the umask gives a new file (0666 without the umask's bits). File
// systems without unnamed files get a named temporary file from the start, removed on
// every way out the process survives.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path target);  // throws FileError
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void write(std::string_view bytes);  // throws FileError
    void commit();                       // throws FileError

    const std::filesystem::path& target() const { return target_; }

private:
    static constexpr std::size_t BUFFER_SIZE = 1 << 17;
    static constexpr std::string_view TEMP_SUFFIX = ".tmp";

    // Opens the temporary file in `folder` (unnamed where the system allows it).
    void open_temporary(const std::filesystem::path& folder);
    void flush();
    void discard() noexcept;
    std::string temp_pattern() const;
    void name_temporary();

    std::filesystem::path target_;
    std::filesystem::path temp_;  // the temporary file's name once it has one
    int fd_ = -1;
    std::string buffer_;
    bool committed_ = false;
};

}  // namespace veltrona::platform
