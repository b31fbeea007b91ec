#include "platform/xml_screen.h"

#include <libxml/encoding.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdint>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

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

void XmlScreen::refuse_many_attributes() {
    refuse(XML_ERR_USER_STOP,
           "Znacznik rozpoczety w tym miejscu ma ponad " + std::to_string(MAX_EQUALS_BETWEEN_TAGS) +
               " atrybutow (znakow '=' przed nastepnym '<')" + kStopped,
           tag_line_, tag_column_);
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
        refuse_many_attributes();
    }
}

namespace {

// Which of 64 bytes are '<', '=' and line ends, one bit per byte (bit i for bytes[i]).
struct ByteMasks {
    std::uint64_t tags = 0, equals = 0, lines = 0;
};

#if defined(__SSE2__) || defined(_M_X64)
ByteMasks masks_of(const char* bytes) {
    ByteMasks masks;
    const __m128i tag = _mm_set1_epi8('<'), equal = _mm_set1_epi8('='), line = _mm_set1_epi8('\n');
    for (int part = 0; part < 4; ++part) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
        const auto bits = [&](__m128i of) {
            return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, of))))
                   << (16 * part);
        };
        masks.tags |= bits(tag);
        masks.equals |= bits(equal);
        masks.lines |= bits(line);
    }
    return masks;
}
#else
ByteMasks masks_of(const char* bytes) {
    ByteMasks masks;
    for (int i = 0; i < 64; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        masks.tags |= bytes[i] == '<' ? bit : 0;
        masks.equals |= bytes[i] == '=' ? bit : 0;
        masks.lines |= bytes[i] == '\n' ? bit : 0;
    }
    return masks;
}
#endif

// Characters in [from, to): every byte that does not continue a UTF-8 sequence. A plain
// loop over a local count lets the compiler take many bytes at a time.
long characters_between(const char* from, const char* to) {
    long characters = 0;
    for (const char* byte = from; byte < to; ++byte) {
        characters += (static_cast<unsigned char>(*byte) & 0xC0) != 0x80;
    }
    return characters;
}

int highest_bit(std::uint64_t bits) { return 63 - std::countl_zero(bits); }

// The bits set, without std::popcount: on the baseline x86-64 that is a library call.
long bit_count(std::uint64_t bits) {
    bits -= (bits >> 1) & 0x5555555555555555ULL;
    bits = (bits & 0x3333333333333333ULL) + ((bits >> 2) & 0x3333333333333333ULL);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<long>((bits * 0x0101010101010101ULL) >> 56);
}
std::uint64_t bits_below(int bit) { return (std::uint64_t{1} << bit) - 1; }

}  // namespace

// The same count as count() byte by byte, 64 bytes at a time: only '<', '=' and line ends
// matter. Between two '<' of one block there are fewer '=' than the limit, so a block can
// only overflow the count with the '=' before its first '<'. Where a '<' stands (its line and
// column) is worked out only for the last one of the piece, or when a refusal names it.
void XmlScreen::scan_bytes(std::string_view bytes) {
    static_assert(MAX_EQUALS_BETWEEN_TAGS >= 64);
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    long lines = line_;                  // the line at the current block's start
    const char* last_newline = nullptr;  // the piece's last '\n' so far
    const char* tag = nullptr;           // the piece's last '<' so far
    long tag_line = 0;
    const char* newline_before_tag = nullptr;
    // Moves the last '<' of the piece into tag_line_ and tag_column_.
    auto settle_tag = [&] {
        if (tag == nullptr) return;
        tag_line_ = tag_line;
        tag_column_ = newline_before_tag != nullptr ? characters_between(newline_before_tag + 1, tag + 1)
                                                    : column_ + characters_between(begin, tag + 1);
    };
    auto take_block = [&](const char* at, const ByteMasks& masks) {
        if (masks.tags != 0) {
            const std::uint64_t equals_before = masks.equals & bits_below(std::countr_zero(masks.tags));
            if (equals_ + bit_count(equals_before) > MAX_EQUALS_BETWEEN_TAGS) return false;
            const int last = highest_bit(masks.tags);
            equals_ = bit_count(masks.equals >> last);
            const std::uint64_t lines_before = masks.lines & bits_below(last);
            tag = at + last;
            tag_line = lines + bit_count(lines_before);
            newline_before_tag = lines_before != 0 ? at + highest_bit(lines_before) : last_newline;
        } else if ((equals_ += bit_count(masks.equals)) > MAX_EQUALS_BETWEEN_TAGS) {
            return false;
        }
        if (masks.lines != 0) {
            lines += bit_count(masks.lines);
            last_newline = at + highest_bit(masks.lines);
        }
        return true;
    };
    const char* at = begin;
    bool within_limit = true;
    for (; within_limit && end - at >= 64; at += 64) within_limit = take_block(at, masks_of(at));
    if (within_limit && at < end) {
        std::array<char, 64> rest{};
        std::copy(at, end, rest.begin());
        within_limit = take_block(at, masks_of(rest.data()));
    }
    settle_tag();
    if (!within_limit) {
        refuse_many_attributes();
        return;
    }
    line_ = lines;
    if (tag != nullptr && (last_newline == nullptr || tag > last_newline)) {
        column_ = tag_column_ + characters_between(tag + 1, end);
    } else if (last_newline != nullptr) {
        column_ = characters_between(last_newline + 1, end);
    } else {
        column_ += characters_between(begin, end);
    }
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
