#pragma once
// One reading of an XML file: every block passes the screen before libxml2 parses it, so
// the bytes checked are the bytes parsed, whatever happens to the file in between. The
// blocks are read, hashed and screened a few blocks ahead on a thread of their own
// (ReadAhead) when the file is large enough to repay a thread; the parser's thread still
// refuses at the same piece, notes the same positions and sees the stop at its next read, as
// if it read the file itself. Anything
// but a regular file (a folder, a device, a pipe, a socket) is refused before a byte is read.

#include "platform/input_file.h"
#include "platform/read_ahead.h"
#include "platform/xml.h"
#include "platform/xml_screen.h"

#include <libxml/parser.h>

#include <cstdint>
#include <exception>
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

    // Files from this size on are read ahead on a thread of their own; smaller ones, which
    // many workers may read at once, on the parser's thread.
    static constexpr std::uint64_t READ_AHEAD_FROM_BYTES = std::uint64_t{1} << 20;

    // Parses the file with `context` and the given options; the document's address is the path.
    XmlDocument parse(xmlParserCtxt* context, int options);

    // After parsing: the one entry that replaces the parser's log, or nothing. Either the
    // screen refused the document, or bytes could not be decoded in the file's encoding: the
    // parser then only sees its text end early ("Premature end of data"), and the entry names
    // the bytes and the encoding instead, at the line where the parser stopped.
    std::optional<XmlError> refusal(const std::vector<XmlError>& parser_log);

private:
    static int read_block(void* input, char* buffer, int length);
    int read_ahead_block(char* buffer, std::size_t length);
    static int keep_open(void*) { return 0; }  // the object closes the descriptor itself
    static void note_library_error(void* input, xmlError* error);


    void note_open_failure();
    // Brings the screen to the bytes the parser took and stops the reading ahead.
    void end_reading_ahead();

    std::optional<InputFile> owned_;             // the file when opened here
    InputFile* file_;                            // the file read, open or not
    XmlScreen screen_;
    std::optional<XmlError> open_failure_;
    xmlParserCtxt* parsing_ = nullptr;          // the context during parse()
    std::optional<XmlError> undecodable_;        // the first conversion failure of the input
    std::optional<ReadAhead> ahead_;             // during parse()
    const ReadAhead::Block* current_ = nullptr;  // the block the parser takes bytes from
    std::size_t taken_ = 0;                      // of the current block
    std::exception_ptr failure_;                 // thrown while reading, rethrown after parsing
};

// The text of the refusal of a path that names no regular file.
std::string not_a_regular_file_text(const std::filesystem::path& path);

}  // namespace veltrona::platform
