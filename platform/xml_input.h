#pragma once
// One reading of an XML file: every block passes the screen before libxml2 parses it, so
// the bytes checked are the bytes parsed, whatever happens to the file in between. Anything
// but a regular file (a folder, a device, a pipe, a socket) is refused before a byte is read.

#include "platform/input_file.h"
#include "platform/xml.h"
#include "platform/xml_screen.h"

#include <libxml/parser.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace veltrona::platform {

class XmlInputFile {
public:
    // Opens the file for this reading alone.
    explicit XmlInputFile(const std::filesystem::path& path);
    // Reads a file opened by the caller, from its first byte.
    explicit XmlInputFile(InputFile& file);
    XmlInputFile(const XmlInputFile&) = delete;
    XmlInputFile& operator=(const XmlInputFile&) = delete;

    // Why the file cannot be read at all; nothing when it is open.
    const std::optional<XmlError>& open_failure() const { return open_failure_; }

    // Parses the file with `context` and the given options; the document's address is the path.
    XmlDocument parse(xmlParserCtxt* context, int options);

    // After parsing: the one entry that replaces the parser's log, or nothing. Either the
    // screen refused the document, or bytes could not be decoded in the file's encoding: the
    // parser then only sees its text end early ("Premature end of data"), and the entry names
    // the bytes and the encoding instead, at the line where the parser stopped.
    std::optional<XmlError> refusal(const std::vector<XmlError>& parser_log);

private:
    static int read_block(void* input, char* buffer, int length);
    static int keep_open(void*) { return 0; }  // the object closes the descriptor itself
    static void note_library_error(void* input, xmlError* error);


    void note_open_failure();

    std::optional<InputFile> owned_;             // the file when opened here
    InputFile* file_;                            // the file read, open or not
    XmlScreen screen_;
    std::optional<XmlError> open_failure_;
    xmlParserCtxt* parsing_ = nullptr;          // the context during parse()
    std::optional<XmlError> undecodable_;        // the first conversion failure of the input
};

// The text of the refusal of a path that names no regular file.
std::string not_a_regular_file_text(const std::filesystem::path& path);

}  // namespace veltrona::platform
