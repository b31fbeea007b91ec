#pragma once
// A file that arrives in parts, written under a temporary name beside its destination and
// moved onto it only after the caller has checked it: "{prefix}{random}{suffix}" in the
// given folder, removed unless it was moved. Its descriptor stays open until then, marking
// it as in use, so that a later run removes it only when this process was killed before it
// could (platform/leftovers.h).

#include <filesystem>
#include <string>
#include <string_view>

namespace veltrona::platform {

class PartFile {
public:
    // Throws FileError (platform/atomic_file.h) naming the pattern when it cannot be created.
    PartFile(const std::filesystem::path& folder, const std::string& prefix, const std::string& suffix);
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    void write(std::string_view bytes);  // throws FileError
    // Every byte on disk, before checks read the file back and the move makes it final.
    void sync();                                              // throws FileError
    void move_to(const std::filesystem::path& destination);  // throws FileError naming the destination
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    bool moved_ = false;
};

}  // namespace veltrona::platform
