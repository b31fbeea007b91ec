#pragma once
// How the bytes of a file's lines become text to show: as UTF-8, or, for a document that
// declares an 8-bit encoding libxml2 knows (windows-1250, ISO-8859-2...), through that
// encoding's table, so that its letters show as the letters they are.

#include <array>
#include <string>
#include <string_view>

namespace veltrona::platform {

class LineDecoding {
public:
    // UTF-8.
    LineDecoding() = default;
    // From the first bytes of a document: the encoding of its XML declaration when that is
    // an 8-bit encoding libxml2 knows, else UTF-8.
    static LineDecoding of_document(std::string_view head);

    // Whether every byte is a character of its own.
    bool single_byte() const { return single_byte_; }
    bool starts_character(unsigned char byte) const { return single_byte_ || (byte & 0xC0) != 0x80; }
    // The bytes as valid UTF-8: what cannot be decoded becomes U+FFFD.
    std::string text(std::string_view bytes) const;

private:
    bool single_byte_ = false;
    std::array<std::string, 256> characters_;  // of each byte, in UTF-8, when single-byte
};

}  // namespace veltrona::platform
