#include "core/compiled_simple_types.h"

#include <libxml/xmlunicode.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace veltrona::core::compiled_schema {
namespace {

bool _is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool _is_digit(char c) { return c >= '0' && c <= '9'; }

std::int64_t _characters(std::string_view text) {
    std::int64_t count = 0;
    for (const char c : text) {
        // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "zł", three bytes
        // long, gives 2.
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return count;
}

// Next code point of well-formed UTF-8 (the parser has checked it).
char32_t _next_code_point(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    if (first < 0x80) {
        ++at;
        return first;
    }
    int extra = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : 1;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // further bytes. For "ł", C5 82, this gives 5, and the loop makes it 5 * 64 + 2 = 0x142.
    char32_t code = first & (0x3F >> extra);
    for (int i = 1; i <= extra && at + i < text.size(); ++i) {
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    at += extra + 1;
    return code;
}

bool _matches(const PatternAutomaton& pattern, std::string_view text) {
    std::uint8_t state = 0;
    for (std::size_t at = 0; at < text.size();) {
        int atom = static_cast<unsigned char>(text[at]);
        if (atom < 128) {
            ++at;
        } else {
            const char32_t code = _next_code_point(text, at);
            atom = xmlUCSIsCatNd(static_cast<int>(code)) ? kAtomUnicodeDigit : kAtomOther;
        }
        state = pattern.next[state * kAtomCount + atom];
        if (state == kDeadState) {
            return false;
        }
    }
    return pattern.accepting[state];
}

bool _in_enumeration(const Tables& tables, const SimpleType& type, std::string_view value) {
    const auto values = tables.enumeration_values.subspan(type.first_enumeration, type.enumeration_count);
    // Relies on the table being sorted bytewise, the order in which string_view compares.
    return std::binary_search(values.begin(), values.end(), value);
}

// xsd:decimal as libxml2 reads it: sign, digits, an optional point and digits; at least one digit.
bool _decimal_valid(const SimpleType& type, std::string_view v) {
    std::size_t at = 0;
    if (at < v.size() && (v[at] == '+' || v[at] == '-')) {
        ++at;
    }
    const std::size_t integer_start = at;
    while (at < v.size() && _is_digit(v[at])) {
        ++at;
    }
    std::string_view integer = v.substr(integer_start, at - integer_start);
    std::string_view fraction;
    if (at < v.size() && v[at] == '.') {
        const std::size_t fraction_start = ++at;
        while (at < v.size() && _is_digit(v[at])) {
            ++at;
        }
        fraction = v.substr(fraction_start, at - fraction_start);
    }
    // "5." and "+.5" pass, while "." and a lone sign do not, having no digit on either side.
    if (at != v.size() || (integer.empty() && fraction.empty())) {
        return false;
    }
    while (!integer.empty() && integer.front() == '0') {
        integer.remove_prefix(1);
    }
    // libxml2 keeps at most 24 digits after the leading zeros, the fraction's trailing zeros
    // included, and cannot read a point after 24 digits.
    if (integer.size() + fraction.size() > 24 || (integer.size() >= 24 && v.find('.') != std::string_view::npos)) {
        return false;
    }
    // The digit facets count neither leading zeros nor trailing zeros of the fraction.
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.remove_suffix(1);
    }
    // "007.50" is down to "7" and "5" here: two digits in total, one of them in the fraction. For
    // "0.00" both counts are 0.
    const auto fraction_digits = static_cast<std::int64_t>(fraction.size());
    const auto total_digits = static_cast<std::int64_t>(integer.size()) + fraction_digits;
    if (type.total_digits && total_digits > *type.total_digits) {
        return false;
    }
    return !type.fraction_digits || fraction_digits <= *type.fraction_digits;
}

bool _integer_valid(const Tables& tables, const SimpleType& type, std::string_view v) {
    std::size_t at = 0;
    bool negative = false;
    if (at < v.size() && (v[at] == '+' || v[at] == '-')) {
        negative = v[at] == '-';
        ++at;
    }
    std::string_view digits = v.substr(at);
    // Also refuses a sign with nothing after it.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), _is_digit)) {
        return false;
    }
    // Keeps the last digit, so "000" becomes "0" and not an empty text.
    while (digits.size() > 1 && digits.front() == '0') {
        digits.remove_prefix(1);
    }
    // "-0" is plain zero, so it passes a type that bars negative numbers and is looked up as "0".
    if (digits == "0") {
        negative = false;
    }
    if (negative && !type.negative_allowed) {
        return false;
    }
    if (type.total_digits && static_cast<std::int64_t>(digits.size()) > *type.total_digits) {
        return false;
    }
    if (type.min_value || type.max_value) {
        // Eighteen digits fit in 64 bits, so the loop below cannot overflow.
        if (digits.size() > 18) {
            return false;  // beyond every bound the official set has
        }
        std::int64_t value = 0;
        for (const char c : digits) {
            value = value * 10 + (c - '0');
        }
        value = negative ? -value : value;
        if ((type.min_value && value < *type.min_value) || (type.max_value && value > *type.max_value)) {
            return false;
        }
    }
    if (type.enumeration_count > 0) {
        // The table holds canonical forms, so "+007" is looked up as "7". Twenty digits and a sign
        // take 21 of the 24 characters, which is why longer numbers are turned away before the
        // copy.
        char canonical[24];
        std::size_t length = 0;
        if (negative) {
            canonical[length++] = '-';
        }
        if (digits.size() > 20) {
            return false;
        }
        for (const char c : digits) {
            canonical[length++] = c;
        }
        return _in_enumeration(tables, type, std::string_view(canonical, length));
    }
    return true;
}

bool _two_digits(std::string_view v, std::size_t at, int& value) {
    // The length test comes first, so callers may pass a position at or past the end of the text.
    if (at + 2 > v.size() || !_is_digit(v[at]) || !_is_digit(v[at + 1])) {
        return false;
    }
    value = (v[at] - '0') * 10 + (v[at + 1] - '0');
    return true;
}

bool _leap(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// "-"? year "-" month "-" day, from `at`; moves `at` past it.
bool _date_part(std::string_view v, std::size_t& at) {
    bool negative = false;
    if (at < v.size() && v[at] == '-') {
        negative = true;
        ++at;
    }
    const std::size_t year_start = at;
    std::int64_t year = 0;
    while (at < v.size() && _is_digit(v[at])) {
        // Stops adding digits after 18 to keep the year within 64 bits, while `at` still moves
        // over the rest.
        if (at - year_start < 18) {
            year = year * 10 + (v[at] - '0');
        }
        ++at;
    }
    const std::size_t year_digits = at - year_start;
    // The year needs at least four digits and takes a leading zero only when it has exactly four:
    // "0999" passes, "02024" and "0000" do not.
    if (year_digits < 4 || (year_digits > 4 && v[year_start] == '0') || year == 0) {
        return false;
    }
    year = negative ? -year : year;
    int month = 0;
    int day = 0;
    // With `at` on the first hyphen of "-02-29", the month starts at +1, the second hyphen is at
    // +3 and the day at +4, six characters in all.
    if (at >= v.size() || v[at] != '-' || !_two_digits(v, at + 1, month) || at + 3 >= v.size() ||
        v[at + 3] != '-' || !_two_digits(v, at + 4, day)) {
        return false;
    }
    at += 6;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) {
        return false;
    }
    // February has 29 days in 2024 and 2000, but 28 in 2023 and 1900.
    return day <= kDays[month - 1] + (month == 2 && _leap(year) ? 1 : 0);
}

// "Z" or a sign with hh:mm up to 14:00; moves `at` past it. Nothing is a valid zone too.
bool _time_zone(std::string_view v, std::size_t& at, bool& present) {
    present = false;
    if (at >= v.size()) {
        return true;
    }
    if (v[at] == 'Z') {
        present = true;
        ++at;
        return true;
    }
    if (v[at] != '+' && v[at] != '-') {
        return false;
    }
    int hours = 0;
    int minutes = 0;
    if (!_two_digits(v, at + 1, hours) || at + 3 >= v.size() || v[at + 3] != ':' || !_two_digits(v, at + 4, minutes)) {
        return false;
    }
    at += 6;
    present = true;
    // "+14:00" is 840 minutes and just passes. The separate test on minutes is needed because
    // "+13:60" would also add up to 840.
    return minutes < 60 && hours * 60 + minutes <= 14 * 60;
}

bool _date_valid(const Tables& tables, const SimpleType& type, std::string_view v) {
    std::size_t at = 0;
    bool zone = false;
    // The final comparison refuses text left over after the date and its optional zone.
    if (!_date_part(v, at) || !_time_zone(v, at, zone) || at != v.size()) {
        return false;
    }
    // Patterns see the whole value, zone included, and a single failure decides.
    for (std::uint32_t i = 0; i < type.pattern_count; ++i) {
        if (!_matches(tables.patterns[type.first_pattern + i], v)) {
            return false;
        }
    }
    // The generator admits bounds only beside the plain YYYY-MM-DD pattern: text order is date order.
    return (type.min_date.empty() || v >= type.min_date) && (type.max_date.empty() || v <= type.max_date);
}

// libxml2 reads a date-time without skipping leading white space; trailing white space is
// skipped only after a time zone.
bool _date_time_valid(std::string_view v) {
    std::size_t at = 0;
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    // Counted from the "T": hours at +1, minutes at +4 and seconds at +7, with colons at +3 and
    // +6, nine characters together.
    if (!_date_part(v, at) || at >= v.size() || v[at] != 'T' || !_two_digits(v, at + 1, hours) ||
        at + 3 >= v.size() || v[at + 3] != ':' || !_two_digits(v, at + 4, minutes) || at + 6 >= v.size() ||
        v[at + 6] != ':' || !_two_digits(v, at + 7, seconds)) {
        return false;
    }
    at += 9;
    bool fraction_zero = true;
    if (at < v.size() && v[at] == '.') {
        const std::size_t fraction_start = ++at;
        while (at < v.size() && _is_digit(v[at])) {
            fraction_zero = fraction_zero && v[at] == '0';
            ++at;
        }
        if (at == fraction_start) {
            return false;
        }
    }
    // Hour 24 stands only for the exact end of the day: "24:00:00.000" passes, "24:00:00.1" does
    // not, which is why the fraction's digits are watched above.
    const bool end_of_day = hours == 24 && minutes == 0 && seconds == 0 && fraction_zero;
    if ((hours > 23 && !end_of_day) || minutes > 59 || seconds > 59) {
        return false;
    }
    bool zone = false;
    if (!_time_zone(v, at, zone)) {
        return false;
    }
    // Without a zone, trailing white space has already failed in _time_zone(), which takes a sign,
    // "Z" or the end of the text.
    if (zone) {
        while (at < v.size() && _is_xml_space(v[at])) {
            ++at;
        }
    }
    return at == v.size();
}

// Eight bytes at a time, in the order of the text (little-endian words; other machines take
// the byte-by-byte loops). Each test gives 0x80 in the bytes it holds for, 0 in the others.
constexpr bool kWords = std::endian::native == std::endian::little;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
constexpr std::uint64_t kEach = 0x0101010101010101ULL;

std::uint64_t _zero_bytes(std::uint64_t word) {
    constexpr std::uint64_t low = 0x7F7F7F7F7F7F7F7FULL;
    return ~(((word & low) + low) | word | low);
}

// The text in words of eight bytes, in order, to take(word, present): `present` marks the
// bytes not taken before, and the byte before a marked one, but for a word's first byte, is
// the text's byte before it. A text shorter than eight bytes is read by overlapping loads,
// the bytes read twice unmarked.
template <typename Take>
void _each_word(std::string_view text, Take take) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    const auto byte = [&](std::size_t at) { return std::uint64_t{static_cast<unsigned char>(data[at])}; };
    std::uint64_t word = 0;
    if (size < 4) {
        if (size > 0) {
            word = byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16;
        }
        take(word, kHighBits & ((std::uint64_t{1} << (8 * size)) - 1));
        return;
    }
    if (size < 8) {
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        std::memcpy(&low, data, 4);
        std::memcpy(&high, data + size - 4, 4);
        word = low | std::uint64_t{high} << 32;
        // The high half repeats the bytes before 4; the first new one is at 12 - size.
        take(word, (kHighBits & 0xFFFFFFFFULL) | (size > 4 ? kHighBits << (8 * (12 - size)) : 0));
        return;
    }
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        std::memcpy(&word, data + at, 8);
        take(word, kHighBits);
    }
    if (at < size) {
        std::memcpy(&word, data + size - 8, 8);
        take(word, kHighBits << (8 * (at + 8 - size)));
    }
}

struct CollapseScan {
    bool collapsed;          // collapsing leaves the text as it is
    std::int64_t characters; // of the text, when collapsed
};

// Whether collapsing leaves `value` as it is (no white space at either end, none but single
// spaces within), and its length in characters. A byte below 0x20 sends the value to the
// exact rule, which keeps control characters other than tab and line ends.
CollapseScan _collapse_scan(std::string_view value) {
    if (value.empty()) {
        return {true, 0};
    }
    if (_is_xml_space(value.front()) || _is_xml_space(value.back())) {
        return {false, 0};
    }
    if constexpr (kWords) {
        std::uint64_t unusual = 0;
        std::int64_t continuations = 0;
        std::uint64_t space_before = 0;  // 0x80 when the word before ended in a space
        _each_word(value, [&](std::uint64_t word, std::uint64_t present) {
            const std::uint64_t all_spaces = _zero_bytes(word ^ (kEach * ' '));
            const std::uint64_t spaces = all_spaces & present;
            unusual |= (_zero_bytes(word & (kEach * 0xE0)) & present) | (spaces & ((all_spaces << 8) | space_before));
            // One in each continuation byte, summed by the multiplication into the top byte.
            const std::uint64_t ones = (_zero_bytes((word & (kEach * 0xC0)) ^ kHighBits) & present) >> 7;
            continuations += static_cast<std::int64_t>((ones * kEach) >> 56);
            space_before = spaces >> 56;
        });
        return {unusual == 0, static_cast<std::int64_t>(value.size()) - continuations};
    } else {
        bool other = false;
        for (std::size_t i = 0; i + 1 < value.size(); ++i) {
            const char c = value[i];
            other |= (c == '\t') | (c == '\n') | (c == '\r') | ((c == ' ') & (value[i + 1] == ' '));
        }
        return {!other, other ? 0 : _characters(value)};
    }
}

bool _already_collapsed(std::string_view value) { return _collapse_scan(value).collapsed; }

std::string_view _collapsed(std::string_view value, std::string& scratch) {
    while (!value.empty() && _is_xml_space(value.front())) {
        value.remove_prefix(1);
    }
    while (!value.empty() && _is_xml_space(value.back())) {
        value.remove_suffix(1);
    }
    if (_already_collapsed(value)) {
        return value;
    }
    scratch.clear();
    bool in_space = false;
    for (const char c : value) {
        if (_is_xml_space(c)) {
            in_space = true;
            continue;
        }
        if (in_space) {
            scratch.push_back(' ');
            in_space = false;
        }
        scratch.push_back(c);
    }
    return scratch;
}

// A string value after its white-space rule, `length` its characters when a length facet
// needs them.
bool _string_valid(const Tables& tables, const SimpleType& type, std::string_view v, std::int64_t length) {
    if ((type.min_length && length < *type.min_length) || (type.max_length && length > *type.max_length)) {
        return false;
    }
    if (type.enumeration_count > 0 && !_in_enumeration(tables, type, v)) {
        return false;
    }
    for (std::uint32_t i = 0; i < type.pattern_count; ++i) {
        if (!_matches(tables.patterns[type.first_pattern + i], v)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool blank(std::string_view text) {
    if constexpr (kWords) {
        std::uint64_t other = 0;
        _each_word(text, [&](std::uint64_t word, std::uint64_t present) {
            const std::uint64_t white = _zero_bytes(word ^ (kEach * ' ')) | _zero_bytes(word ^ (kEach * '\n')) |
                                        _zero_bytes(word ^ (kEach * '\t')) | _zero_bytes(word ^ (kEach * '\r'));
            other |= present & ~white;
        });
        return other == 0;
    } else {
        return std::all_of(text.begin(), text.end(), _is_xml_space);
    }
}

std::string_view normalized(Whitespace rule, std::string_view value, std::string& scratch) {
    if (rule == Whitespace::preserve) {
        return value;
    }
    if (rule == Whitespace::replace) {
        bool other = false;
        for (const char c : value) {
            other |= (c == '\t') | (c == '\n') | (c == '\r');
        }
        if (!other) {
            return value;
        }
        scratch.assign(value);
        std::replace_if(scratch.begin(), scratch.end(), _is_xml_space, ' ');
        return scratch;
    }
    return _already_collapsed(value) ? value : _collapsed(value, scratch);
}

bool value_valid(const Tables& tables, std::uint16_t index, std::string_view value, std::string& scratch) {
    const SimpleType& type = tables.simple_types[index];
    if (type.primitive == Primitive::union_of) {
        for (std::uint32_t i = 0; i < type.member_count; ++i) {
            if (value_valid(tables, tables.union_members[type.first_member + i], value, scratch)) {
                return true;
            }
        }
        return false;
    }
    if (type.primitive == Primitive::date_time) {
        return type.pattern_count == 0 && _date_time_valid(value);
    }
    if (type.primitive == Primitive::string && type.whitespace == Whitespace::collapse) {
        const CollapseScan scan = _collapse_scan(value);
        if (scan.collapsed) {
            return _string_valid(tables, type, value, scan.characters);
        }
        const std::string_view v = _collapsed(value, scratch);
        return _string_valid(tables, type, v, _characters(v));
    }
    const std::string_view v = normalized(type.whitespace, value, scratch);
    switch (type.primitive) {
    case Primitive::decimal:
        return type.pattern_count == 0 && type.enumeration_count == 0 && _decimal_valid(type, v);
    case Primitive::integer:
        return type.pattern_count == 0 && _integer_valid(tables, type, v);
    case Primitive::date:
        return _date_valid(tables, type, v);
    default:
        break;
    }
    return _string_valid(tables, type, v, (type.min_length || type.max_length) ? _characters(v) : 0);
}

}  // namespace veltrona::core::compiled_schema
