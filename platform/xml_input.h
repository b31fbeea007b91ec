#pragma once
// One XML file opened once and read once: every block passes the screen before libxml2
// parses it, so the bytes checked are the bytes parsed, whatever happens to the file in
// between. Anything but a regular file (a folder, a device, a pipe, a socket) is refused
// before a byte is read.

#include "platform/xml.h"
#include "platform/xml_screen.h"

#include <libxml/parser.h>

#include <filesystem>
#include <optional>

namespace veltrona::platform {

class XmlInputFile {
public:
    explicit XmlInputFile(const std::filesystem::path& path);
    ~XmlInputFile();
    XmlInputFile(const XmlInputFile&) = delete;
    XmlInputFile& operator=(const XmlInputFile&) = delete;

    // Why the file cannot be read at all; nothing when it is open.
    const std::optional<XmlError>& open_failure() const { return open_failure_; }

    // Parses the file with `context` and the given options; the document's address is the path.
    XmlDocument parse(xmlParserCtxt* context, int options);

    // After parsing: why the document must not be parsed, which then replaces the parser's
    // log; nothing when the screen let it through.
    std::optional<XmlError> refusal() { return screen_.finish(); }

private:
    static int read_block(void* input, char* buffer, int length);
    static int keep_open(void*) { return 0; }  // the object closes the descriptor itself

    std::filesystem::path path_;
    int fd_ = -1;
    XmlScreen screen_;
    std::optional<XmlError> open_failure_;
};

// The text of the refusal of a path that names no regular file.
std::string not_a_regular_file_text(const std::filesystem::path& path);

}  // namespace veltrona::platform
