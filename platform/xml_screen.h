#pragma once
// A look at the raw bytes of an XML document before libxml2 parses it, for input that would
// keep libxml2 busy for an unbounded time within its default limits: libxml2 2.9 compares
// each attribute of a start tag with every attribute before it, so one element with a
// million attributes takes hours. A start tag cannot contain a '<' and each of its
// attributes carries an '=', so at most MAX_EQUALS_BETWEEN_TAGS '=' between two '<' bounds
// the attributes of every element.
//
// The screen reads the bytes as libxml2 will decode them: any encoding that keeps ASCII
// characters as single ASCII bytes (UTF-8 and the ISO-8859 and Windows code pages), or
// UTF-16. A document in another encoding (UCS-4, EBCDIC, UTF-7, or a declaration that
// switches to one) is refused, since its markup could not be checked.

#include "platform/xml.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace veltrona::platform {

inline constexpr long MAX_EQUALS_BETWEEN_TAGS = 2000;
inline constexpr std::size_t MAX_XML_DECLARATION_BYTES = 65536;

class XmlScreen {
public:
    // Feeds the document's bytes, in order, in pieces of any size.
    void feed(std::string_view bytes);
    // At the end of the document: why it must not be parsed, or nothing.
    std::optional<XmlError> finish();
    // Whether the bytes fed so far already refuse the document.
    bool refused() const { return refusal_.has_value(); }

private:
    enum class Reading { undecided, bytes, utf16_little, utf16_big, refused };

    bool decide(bool at_end);
    void scan(std::string_view bytes);
    void scan_bytes(std::string_view bytes);
    void count(unsigned code, bool starts_character);
    void refuse_many_attributes();
    void refuse(int code, std::string message, long line, long column);

    Reading reading_ = Reading::undecided;
    std::string prologue_;  // the first bytes, until the reading is decided
    int odd_byte_ = -1;     // first half of a UTF-16 code unit split between pieces
    long line_ = 1, column_ = 0;
    long tag_line_ = 1, tag_column_ = 0;
    long equals_ = 0;
    std::optional<XmlError> refusal_;
};

// The value of `encoding="..."` in the text of an XML declaration, or nothing.
std::optional<std::string> declared_encoding(std::string_view declaration);

// The screen over a whole document in memory.
std::optional<XmlError> screen_xml(std::string_view document);


}  // namespace veltrona::platform
