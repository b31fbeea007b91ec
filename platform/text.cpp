#include "platform/text.h"

#include <algorithm>

#include <utf8proc.h>

namespace veltrona::platform {
namespace {

// One character of a text: its code point and the bytes it occupies.
struct DecodedChar {
    char32_t code_point;
    std::size_t size;
    bool well_formed;
};

// The character starting at `pos` (< text.size()); a byte that starts no
// well-formed sequence is one character, the lone surrogate U+DC80-U+DCFF.
DecodedChar char_at(std::string_view text, std::size_t pos) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
        return {byte, 1, true};
    }
    utf8proc_int32_t code_point = -1;
    const utf8proc_ssize_t size =
        utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + pos),
                         static_cast<utf8proc_ssize_t>(text.size() - pos), &code_point);
    if (size <= 0 || code_point < 0) {
        return {0xDC00u + byte, 1, false};
    }
    return {static_cast<char32_t>(code_point), static_cast<std::size_t>(size), true};
}

bool is_white_space(char32_t c) {
    if (c <= 0x20) {
        return c == 0x20 || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F);
    }
    switch (c) {
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
    case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// Python's str.isprintable() for one character.
bool is_printable(char32_t c) {
    if (c < 0x80) {
        return c >= 0x20 && c < 0x7F;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
        return false;
    }
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_CC: case UTF8PROC_CATEGORY_CF: case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_CO: case UTF8PROC_CATEGORY_CN: case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP: case UTF8PROC_CATEGORY_ZS:
        return false;
    default:
        return true;
    }
}

// \xNN, \uNNNN or \UNNNNNNNN, the shortest that holds the code point.
void append_escape(std::string& out, char32_t c) {
    static constexpr char digits[] = "0123456789abcdef";
    const int width = c < 0x100 ? 2 : c < 0x10000 ? 4 : 8;
    out += '\\';
    out += width == 2 ? 'x' : width == 4 ? 'u' : 'U';
    for (int shift = (width - 1) * 4; shift >= 0; shift -= 4) {
        out += digits[(c >> shift) & 0xF];
    }
}

void append_code_point(std::string& out, utf8proc_int32_t code_point) {
    utf8proc_uint8_t encoded[4];
    const utf8proc_ssize_t size = utf8proc_encode_char(code_point, encoded);
    out.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(size));
}

// Appends the upper case of one character. A lower- or title-case letter whose
// case folding is several characters (ß -> ss, ﬁ -> fi, ᾳ -> αι) has a full
// upper case of several characters too, and upper-casing the folding yields it
// (SS, FI, ΑΙ). This also overrides utf8proc's choice of ß -> ẞ.
void append_upper(std::string& out, utf8proc_int32_t code_point) {
    const utf8proc_category_t category = utf8proc_category(code_point);
    if (category == UTF8PROC_CATEGORY_LL || category == UTF8PROC_CATEGORY_LT) {
        utf8proc_int32_t folded[4];
        int boundclass = 0;
        const utf8proc_ssize_t size =
            utf8proc_decompose_char(code_point, folded, 4, UTF8PROC_CASEFOLD, &boundclass);
        if (size > 1 && size <= 4) {
            for (utf8proc_ssize_t i = 0; i < size; ++i) {
                append_code_point(out, utf8proc_toupper(folded[i]));
            }
            return;
        }
    }
    append_code_point(out, utf8proc_toupper(code_point));
}

// Appends the lower case of one character; İ is the one character whose full
// lower case is two characters (i and a combining dot above).
void append_lower(std::string& out, utf8proc_int32_t code_point) {
    if (code_point == 0x130) {
        out += "i\u0307";
        return;
    }
    append_code_point(out, utf8proc_tolower(code_point));
}

std::string map_case(std::string_view text, void (*append_mapped)(std::string&, utf8proc_int32_t)) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const DecodedChar ch = char_at(text, pos);
        if (ch.well_formed) {
            append_mapped(out, static_cast<utf8proc_int32_t>(ch.code_point));
        } else {
            out += text[pos];
        }
        pos += ch.size;
    }
    return out;
}

}  // namespace

std::string_view trim(std::string_view text) {
    // Every ASCII byte is a character of its own, whatever precedes it: when both ends are
    // ASCII after skipping ASCII white space, nothing else can be trimmed.
    const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    const auto ascii_space = [&](char c) { return ascii(c) && is_white_space(static_cast<unsigned char>(c)); };
    std::size_t front = 0;
    std::size_t back = text.size();
    while (front < back && ascii_space(text[front])) ++front;
    while (back > front && ascii_space(text[back - 1])) --back;
    if (front == back) return text.substr(0, 0);
    if (ascii(text[front]) && ascii(text[back - 1])) return text.substr(front, back - front);
    std::size_t begin = 0;
    std::size_t end = 0;
    bool seen_content = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const DecodedChar ch = char_at(text, pos);
        if (!is_white_space(ch.code_point)) {
            if (!seen_content) {
                begin = pos;
                seen_content = true;
            }
            end = pos + ch.size;
        }
        pos += ch.size;
    }
    return text.substr(begin, end - begin);
}

bool is_blank(std::string_view text) {
    return trim(text).empty();
}

namespace {

// One character as the quoted form shows it: tab and line breaks by their escapes, other
// characters that are not printable by their code point, the rest as they are.
void append_visible(std::string& out, std::string_view character, char32_t c) {
    if (c == U'\t') {
        out += "\\t";
    } else if (c == U'\n') {
        out += "\\n";
    } else if (c == U'\r') {
        out += "\\r";
    } else if (!is_printable(c)) {
        append_escape(out, c);
    } else {
        out.append(character);
    }
}

}  // namespace

std::string detail::QuotedForm::operator()(std::string_view text) const {
    const char quote =
        text.find('\'') != std::string_view::npos && text.find('"') == std::string_view::npos ? '"'
                                                                                               : '\'';
    std::string out;
    out.reserve(text.size() + 2);
    out += quote;
    for (std::size_t pos = 0; pos < text.size();) {
        const DecodedChar ch = char_at(text, pos);
        const char32_t c = ch.code_point;
        if (c == static_cast<char32_t>(quote) || c == U'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else {
            append_visible(out, text.substr(pos, ch.size), c);
        }
        pos += ch.size;
    }
    out += quote;
    return out;
}

std::string printable_form(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const DecodedChar ch = char_at(text, pos);
        const char32_t c = ch.code_point;
        if (!ch.well_formed) {
            append_escape(out, static_cast<unsigned char>(text[pos]));
        } else {
            append_visible(out, text.substr(pos, ch.size), c);
        }
        pos += ch.size;
    }
    return out;
}

std::size_t utf8_char_size(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    const DecodedChar ch = char_at(text, 0);
    return ch.well_formed ? ch.size : 0;
}

std::string to_upper(std::string_view text) {
    return map_case(text, append_upper);
}

std::string to_lower(std::string_view text) {
    return map_case(text, append_lower);
}

std::string case_fold(std::string_view text) {
    return map_case(text, [](std::string& out, utf8proc_int32_t code_point) {
        utf8proc_int32_t folded[8];
        utf8proc_int32_t last_boundclass = 0;
        utf8proc_ssize_t count = utf8proc_decompose_char(code_point, folded, 8, UTF8PROC_CASEFOLD, &last_boundclass);
        if (count <= 0) {
            append_code_point(out, code_point);
            return;
        }
        for (utf8proc_ssize_t i = 0; i < count && i < 8; ++i) append_code_point(out, folded[i]);
    });
}

std::size_t code_point_count(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count) {
        pos += char_at(text, pos).size;
    }
    return count;
}

std::string_view first_code_points(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t taken = 0; taken < count && pos < text.size(); ++taken) {
        pos += char_at(text, pos).size;
    }
    return text.substr(0, pos);
}

bool is_ascii_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace veltrona::platform
