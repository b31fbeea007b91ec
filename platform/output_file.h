#pragma once
// A result written to the place the user named: a file is replaced in one rename (through a
// link, the file it leads to, so the link stays), a character device or a pipe is written
// as a stream. Folders, sockets, block devices and links that lead nowhere are refused.

#include "platform/atomic_file.h"
#include "platform/stream_output.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace veltrona::platform {

class OutputFile {
public:
    // Throws FileError: EISDIR for a folder, ENOENT for a link that leads nowhere, EINVAL for
    // anything else refused, or what creating the temporary file or opening the stream gave.
    explicit OutputFile(const std::filesystem::path& target);

    void write(std::string_view bytes);  // throws FileError
    void commit();                       // throws FileError

private:
    std::optional<AtomicFileWriter> file_;
    std::optional<StreamOutput> stream_;
};

}  // namespace veltrona::platform
