#include "platform/xml_screen.h"

#include <libxml/encoding.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace veltrona::platform {
namespace {

constexpr const char* kStopped = "; ze wzgledow bezpieczenstwa analiza pliku zostala wstrzymana.";

std::string upper(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return result;
}

bool starts_with_bytes(std::string_view text, std::initializer_list<unsigned char> bytes) {
    if (text.size() < bytes.size()) return false;
    std::size_t i = 0;
    for (unsigned char b : bytes) {
        if (static_cast<unsigned char>(text[i++]) != b) return false;
    }
    return true;
}

// Encodings in which every ASCII character is its own single byte and no other character
// uses such a byte, so the markup reads the same byte by byte. "UTF-16" declared in such a
// document is refused by libxml2 itself, which goes on reading the bytes as UTF-8.
bool keeps_ascii_bytes(const std::string& name) {
    for (const char* exact : {"UTF-8", "UTF8", "US-ASCII", "ASCII", "UTF-16", "UTF16"}) {
        if (name == exact) return true;
    }
    for (const char* family : {"ISO-8859-", "ISO8859-", "ISO_8859-", "LATIN", "WINDOWS-125", "CP125"}) {
        if (name.starts_with(family)) return true;
    }
    return false;
}

// libxml2 switches to a declared encoding only when it knows it.
bool libxml2_knows(const std::string& name) {
    xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(name.c_str());
    if (handler == nullptr) return false;
    xmlCharEncCloseFunc(handler);
    return true;
}

}  // namespace

std::optional<std::string> declared_encoding(std::string_view declaration) {
    std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return std::nullopt;
    at += 8;
    auto skip_blanks = [&] {
        while (at < declaration.size() && std::isspace(static_cast<unsigned char>(declaration[at]))) ++at;
    };
    skip_blanks();
    if (at >= declaration.size() || declaration[at] != '=') return std::nullopt;
    ++at;
    skip_blanks();
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) return std::nullopt;
    const char quote = declaration[at++];
    std::size_t end = declaration.find(quote, at);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(declaration.substr(at, end - at));
}

void XmlScreen::refuse(int code, std::string message, long line, long column) {
    XmlError error;
    error.message = std::move(message);
    error.code = code;
    error.type_name = std::string(xml_error_type_name(code));
    error.level = XML_ERR_FATAL;
    error.domain = XML_FROM_PARSER;
    error.line = line;
    error.column = column;
    refusal_ = std::move(error);
    reading_ = Reading::refused;
    prologue_.clear();
}

// Decides how to read the bytes, as libxml2 does: from the first bytes (byte-order mark or
// the pattern of "<?"), then from the encoding named in the XML declaration. False while
// more bytes are needed.
bool XmlScreen::decide(bool at_end) {
    const std::string_view head = prologue_;
    if (head.size() < 4 && !at_end) return false;
    Reading initial = Reading::bytes;
    std::size_t unit = 1;
    if (starts_with_bytes(head, {0x00, 0x00, 0x00, 0x3C}) || starts_with_bytes(head, {0x3C, 0x00, 0x00, 0x00}) ||
        starts_with_bytes(head, {0x00, 0x00, 0x3C, 0x00}) || starts_with_bytes(head, {0x00, 0x3C, 0x00, 0x00})) {
        refuse(XML_ERR_UNSUPPORTED_ENCODING, std::string("Kodowanie znakow UCS-4 nie jest obslugiwane") + kStopped, 1, 1);
        return true;
    }
    if (starts_with_bytes(head, {0x4C, 0x6F, 0xA7, 0x94})) {
        refuse(XML_ERR_UNSUPPORTED_ENCODING, std::string("Kodowanie znakow EBCDIC nie jest obslugiwane") + kStopped, 1, 1);
        return true;
    }
    if (starts_with_bytes(head, {0x3C, 0x00, 0x3F, 0x00}) || starts_with_bytes(head, {0xFF, 0xFE})) {
        initial = Reading::utf16_little;
        unit = 2;
    } else if (starts_with_bytes(head, {0x00, 0x3C, 0x00, 0x3F}) || starts_with_bytes(head, {0xFE, 0xFF})) {
        initial = Reading::utf16_big;
        unit = 2;
    }

    // The declaration as ASCII text: every other byte in UTF-16, past a byte-order mark.
    std::size_t start = starts_with_bytes(head, {0xEF, 0xBB, 0xBF}) ? 3 : 0;
    if (unit == 2 && (starts_with_bytes(head, {0xFF, 0xFE}) || starts_with_bytes(head, {0xFE, 0xFF}))) start = 2;
    std::string text;
    for (std::size_t i = start; i + unit <= head.size(); i += unit) {
        unsigned code = unit == 1 ? static_cast<unsigned char>(head[i])
                        : initial == Reading::utf16_little
                            ? static_cast<unsigned char>(head[i]) | static_cast<unsigned char>(head[i + 1]) << 8
                            : static_cast<unsigned char>(head[i]) << 8 | static_cast<unsigned char>(head[i + 1]);
        text += code < 0x80 ? static_cast<char>(code) : '?';
    }
    std::optional<std::string> encoding;
    // libxml2 takes "<?xml" followed by a blank as the declaration (not "<?xml-stylesheet").
    if (std::string_view("<?xml ").starts_with(text) && !at_end) return false;
    if (text.starts_with("<?xml") && text.size() > 5 && std::isspace(static_cast<unsigned char>(text[5]))) {
        std::size_t end = text.find("?>");
        if (end == std::string::npos) {
            if (head.size() >= MAX_XML_DECLARATION_BYTES) {
                refuse(XML_ERR_XMLDECL_NOT_FINISHED,
                       "Deklaracja XML jest dluzsza niz " + std::to_string(MAX_XML_DECLARATION_BYTES) + " bajtow" +
                           kStopped,
                       1, 1);
                return true;
            }
            if (!at_end) return false;
        }
        encoding = declared_encoding(std::string_view(text).substr(0, end));
    }

    if (encoding) {
        const std::string name = upper(*encoding);
        bool same_reading = unit == 1 ? keeps_ascii_bytes(name)
                                      : name == "UTF-16" || name == "UTF16" || name == "UTF-8" || name == "UTF8" ||
                                            name == (initial == Reading::utf16_little ? "UTF-16LE" : "UTF-16BE");
        if (!same_reading && libxml2_knows(*encoding)) {
            refuse(XML_ERR_UNSUPPORTED_ENCODING,
                   "Kodowanie znakow " + *encoding + " nie jest obslugiwane; zapisz plik w UTF-8" + kStopped, 1, 1);
            return true;
        }
    }
    reading_ = initial;
    std::string bytes = std::move(prologue_);
    prologue_.clear();
    scan(bytes);
    return true;
}

void XmlScreen::count(unsigned code, bool starts_character) {
    if (code == '\n') {
        ++line_;
        column_ = 0;
        return;
    }
    if (starts_character) ++column_;
    if (code == '<') {
        equals_ = 0;
        tag_line_ = line_;
        tag_column_ = column_;
    } else if (code == '=' && ++equals_ > MAX_EQUALS_BETWEEN_TAGS) {
        refuse(XML_ERR_USER_STOP,
               "Znacznik rozpoczety w tym miejscu ma ponad " + std::to_string(MAX_EQUALS_BETWEEN_TAGS) +
                   " atrybutow (znakow '=' przed nastepnym '<')" + kStopped,
               tag_line_, tag_column_);
    }
}

// The same count over bytes, without a call per byte: only '<', '=' and line ends matter,
// and the column (characters since the line's start) is counted only up to each '<'.
void XmlScreen::scan_bytes(std::string_view bytes) {
    const char* counted = bytes.data();
    const char* const end = bytes.data() + bytes.size();
    // Columns count characters: every byte that does not continue a UTF-8 sequence. A
    // local count in a plain loop lets the compiler take many bytes at a time.
    auto count_columns_to = [&](const char* to) {
        long characters = 0;
        for (const char* byte = counted; byte < to; ++byte) {
            characters += (static_cast<unsigned char>(*byte) & 0xC0) != 0x80;
        }
        column_ += characters;
        counted = to;
    };
    // The bytes that matter to the screen; all others are skipped by one table look-up.
    static constexpr auto MATTERS = [] {
        std::array<bool, 256> table{};
        table[static_cast<unsigned char>('<')] = table[static_cast<unsigned char>('=')] =
            table[static_cast<unsigned char>('\n')] = true;
        return table;
    }();
    for (const char* at = bytes.data(); at < end; ++at) {
        const char c = *at;
        if (!MATTERS[static_cast<unsigned char>(c)]) continue;
        if (c == '\n') {
            ++line_;
            column_ = 0;
            counted = at + 1;
        } else if (c == '<') {
            count_columns_to(at + 1);
            count('<', false);
        } else {
            count('=', false);
            if (reading_ == Reading::refused) return;
        }
    }
    count_columns_to(end);
}

void XmlScreen::scan(std::string_view bytes) {
    if (reading_ == Reading::refused) return;
    if (reading_ == Reading::bytes) {
        scan_bytes(bytes);
        return;
    }
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        if (odd_byte_ < 0) {
            odd_byte_ = byte;
            continue;
        }
        unsigned code = reading_ == Reading::utf16_little ? static_cast<unsigned>(odd_byte_) | byte << 8
                                                          : static_cast<unsigned>(odd_byte_) << 8 | byte;
        odd_byte_ = -1;
        count(code, code < 0xDC00 || code > 0xDFFF);
        if (reading_ == Reading::refused) return;
    }
}

void XmlScreen::feed(std::string_view bytes) {
    switch (reading_) {
    case Reading::refused:
        return;
    case Reading::undecided: {
        const std::size_t kept = std::min(bytes.size(), MAX_XML_DECLARATION_BYTES - prologue_.size());
        const std::string_view piece = bytes.substr(0, kept);
        prologue_.append(piece);
        // Another look only when it can tell more: at the very start, once a '>' may have
        // ended the declaration, or with the prologue full, which always leads to a decision.
        const bool worth_a_look = prologue_.size() < 16 || piece.find('>') != std::string_view::npos ||
                                  prologue_.size() == MAX_XML_DECLARATION_BYTES;
        if (worth_a_look && decide(false) && kept < bytes.size()) scan(bytes.substr(kept));
        return;
    }
    default:
        scan(bytes);
    }
}

std::optional<XmlError> XmlScreen::finish() {
    if (reading_ == Reading::undecided) decide(true);
    return refusal_;
}

std::optional<XmlError> screen_xml(std::string_view document) {
    XmlScreen screen;
    screen.feed(document);
    return screen.finish();
}

}  // namespace veltrona::platform
