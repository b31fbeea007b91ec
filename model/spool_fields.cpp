/*
 * Writes and reads the separated fields of a spool line. Texts are escaped before the separator is
 * added, so a raw separator in a line always ends a field; reading can therefore cut first and
 * unescape afterwards. The reading methods share one offset, so each call moves on to the next
 * field.
 */
#include "model/spool_fields.h"

#include <algorithm>
#include <charconv>

namespace veltrona::model {
namespace {

// The escape of a character the line cannot hold as it is; null for any other.
const char* escape_of(char c) {
    switch (c) {
        case '\\': return "\\\\";
        case '\n': return "\\n";
        case '\r': return "\\r";
        case FIELD_SEPARATOR: return "\\s";
        default: return nullptr;
    }
}

// Works left to right in pairs, so an escaped backslash followed by n stays a backslash and an n,
// not a line break.
std::string unescaped(const std::string& field) {
    if (field.find('\\') == std::string::npos) return field;
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            text += field[i];
            continue;
        }
        switch (field[++i]) {
            case 'n': text += '\n'; break;
            case 'r': text += '\r'; break;
            case 's': text += FIELD_SEPARATOR; break;
            default: text += field[i];
        }
    }
    return text;
}

}  // namespace

void append_field(std::string_view text, std::string& out) {
    // Runs of plain characters are copied whole.
    std::size_t plain = 0;
    // For "ab|c" with | as the separator, the loop copies "ab" and the escape, and the append
    // after it copies "c".
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (const char* escape = escape_of(text[i])) {
            out.append(text, plain, i - plain);
            out += escape;
            plain = i + 1;
        }
    }
    out.append(text, plain, std::string_view::npos);
    out += FIELD_SEPARATOR;
}

void append_optional_field(const std::optional<std::string>& text, std::string& out) {
    if (text) {
        append_field(*text, out);
    } else {
        out += '\\';
        out += FIELD_SEPARATOR;
    }
}

void append_number_field(const std::optional<long>& number, std::string& out) {
    if (number) out += std::to_string(*number);
    out += FIELD_SEPARATOR;
}

SpoolFields::SpoolFields(std::string_view line) : line_(line) {
    if (line_.ends_with('\n')) line_.remove_suffix(1);
}

std::string SpoolFields::raw() {
    const std::size_t end = std::min(line_.find(FIELD_SEPARATOR, at_), line_.size());
    std::string field(line_.substr(at_, end - at_));
    // After the last field this equals the line's size: one further read gives an empty field, the
    // next makes substr throw std::out_of_range.
    at_ = end + 1;
    return field;
}

std::string SpoolFields::text() {
    return unescaped(raw());
}

std::optional<std::string> SpoolFields::optional_text() {
    std::string field = raw();
    // Tested before unescaping, which would return the lone backslash as text.
    if (field == "\\") return std::nullopt;
    return unescaped(field);
}

std::optional<long> SpoolFields::number() {
    const std::string field = raw();
    long value = 0;
    const auto read = std::from_chars(field.data(), field.data() + field.size(), value);
    // The whole field must be a number in range: "12x" gives no value, and neither does an empty
    // field, the form of an absent number.
    if (field.empty() || read.ec != std::errc() || read.ptr != field.data() + field.size()) return std::nullopt;
    return value;
}

}  // namespace veltrona::model
