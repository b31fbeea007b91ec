/*
 * Turns date text into calendar dates, either strictly or from the file's creation timestamp.
 * creation_date rewrites "Z" as an offset and passes the text to _date_of_timestamp, which reads
 * it from left to right with helpers that share one position. A helper moves that position only
 * past characters it has accepted, and the whole text has to be consumed for a date to come out.
 */
#include "extra_checks/dates.h"

#include "model/element.h"

#include <cstddef>
#include <string>

namespace veltrona::extra_checks {

namespace {

bool _is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads `count` ASCII digits at `position`, moving past them; no value when they are not there.
std::optional<int> _digits(std::string_view text, std::size_t& position, std::size_t count) {
    // position never exceeds the text size, because each advance follows a bounds check, so this
    // unsigned subtraction cannot wrap.
    if (text.size() - position < count) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[position + i];
        if (!_is_digit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    position += count;
    return value;
}

bool _skip(std::string_view text, std::size_t& position, char expected) {
    // On a mismatch the position stays put, which lets callers try one character after another or
    // treat the part as optional.
    if (position >= text.size() || text[position] != expected) return false;
    ++position;
    return true;
}

// HH:MM with optional :SS and an optional fraction of a second (".", or "," as ISO 8601 allows).
bool _read_time(std::string_view text, std::size_t& position) {
    const std::optional<int> hour = _digits(text, position, 2);
    if (!hour || *hour > 23 || !_skip(text, position, ':')) return false;
    const std::optional<int> minute = _digits(text, position, 2);
    if (!minute || *minute > 59) return false;
    // Without a second colon the time ends here, so "10:15" is complete.
    if (!_skip(text, position, ':')) return true;
    const std::optional<int> second = _digits(text, position, 2);
    if (!second || *second > 59) return false;
    if (position < text.size() && (text[position] == '.' || text[position] == ',')) {
        const std::size_t first_digit = ++position;
        while (position < text.size() && _is_digit(text[position])) ++position;
        // A separator without a digit after it is refused: "10:15:30." fails, "10:15:30.5" passes.
        return position > first_digit;
    }
    return true;
}

// ±HH:MM with optional :SS, less than a day either way.
bool _read_offset(std::string_view text, std::size_t& position) {
    if (!_skip(text, position, '+') && !_skip(text, position, '-')) return false;
    const std::optional<int> hours = _digits(text, position, 2);
    if (!hours || *hours > 23 || !_skip(text, position, ':')) return false;
    const std::optional<int> minutes = _digits(text, position, 2);
    if (!minutes || *minutes > 59) return false;
    if (!_skip(text, position, ':')) return true;
    const std::optional<int> seconds = _digits(text, position, 2);
    return seconds && *seconds <= 59;
}

std::optional<Date> _date_of_timestamp(std::string_view text) {
    constexpr std::size_t DATE_LENGTH = 10;
    if (text.size() < DATE_LENGTH) return std::nullopt;
    const std::optional<Date> date = parse_date(text.substr(0, DATE_LENGTH));
    if (!date || text.size() == DATE_LENGTH) return date;
    std::size_t position = DATE_LENGTH;
    if (!_skip(text, position, 'T') && !_skip(text, position, ' ')) return std::nullopt;
    if (!_read_time(text, position)) return std::nullopt;
    // The offset is checked for form only; the day is returned as written, so
    // "2024-01-01T00:30+02:00" stays 2024-01-01.
    if (position < text.size() && !_read_offset(text, position)) return std::nullopt;
    if (position != text.size()) return std::nullopt;
    return date;
}

}  // namespace

std::optional<Date> parse_date(std::string_view raw) { return platform::parse_iso_date(raw); }

std::optional<Date> creation_date(model::Element root) {
    const std::string text = model::child_text(model::child_element(root, "Naglowek"), "DataWytworzeniaJPK");
    if (text.empty()) return std::nullopt;
    // "Z" stands for UTC; it is read as the offset +00:00.
    std::string normalised;
    // Replacing one "Z" adds five characters, which the spare eight cover.
    normalised.reserve(text.size() + 8);
    for (const char c : text) {
        if (c == 'Z') normalised += "+00:00";
        else normalised += c;
    }
    return _date_of_timestamp(normalised);
}

}  // namespace veltrona::extra_checks
