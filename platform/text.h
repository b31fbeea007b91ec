#pragma once
// Unicode helpers for UTF-8 text, following what Python's str methods do.
//
// Every function accepts any bytes. A byte that does not start a well-formed
// UTF-8 sequence (stray continuation byte, truncated or overlong sequence,
// encoded surrogate, value above U+10FFFF) counts as one character of its own:
// the lone surrogate U+DC80 + (byte - 0x80), as Python's "surrogateescape"
// decoding reads it. Such a character is never white space, quoted() shows it
// as \udcNN, the case mappings copy its byte unchanged and the code point
// helpers count it as one code point.

#include <cstddef>
#include <string>
#include <string_view>

namespace veltrona::platform {

// The text without Unicode white space at either end: exactly the characters
// that Python's str.strip() removes (tab, LF, VT, FF, CR, U+001C-U+001F, space,
// U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
// The result is a view into `text`.
std::string_view trim(std::string_view text);

// True when nothing but white space (or nothing at all) is there.
bool is_blank(std::string_view text);

// The text as Python's repr() writes a str: between single quotes, or double
// quotes when it holds a single quote and no double quote; backslash and the
// enclosing quote escaped with a backslash; tab, LF, CR as \t \n \r; any other
// non-printable character (categories Cc, Cf, Cs, Co, Cn, Zl, Zp, and Zs but the
// ordinary space) as \xNN, \uNNNN or \UNNNNNNNN in lower-case hexadecimal.
// It is a function object, not a function, so that a call with a std::string
// argument cannot be taken over by std::quoted through argument-dependent lookup.
namespace detail {
struct QuotedForm {
    std::string operator()(std::string_view text) const;
};
}  // namespace detail
inline constexpr detail::QuotedForm quoted{};

// The text as it can be shown among other text, on a terminal or in a report: each
// character that quoted() writes as an escape is written the same way (\t \n \r, \xNN,
// \uNNNN, \UNNNNNNNN), and each byte that is not UTF-8 as \xNN with the byte's own value.
// Quotes and backslashes stay as they are, so paths and messages keep their look. The
// result holds no control character and is well-formed UTF-8.
std::string printable_form(std::string_view text);

// The size in bytes (1 to 4) of the well-formed UTF-8 character that `text` starts with;
// 0 when `text` is empty or its first byte starts no well-formed sequence.
std::size_t utf8_char_size(std::string_view text);

// Upper and lower case as Python's str.upper() and str.lower() write them, full
// mappings included: ß -> SS, ﬁ -> FI, ᾳ -> ΑΙ, İ -> i + U+0307. One difference:
// a capital sigma always becomes σ, even at the end of a word where Python
// writes ς. Bytes that are not UTF-8 are copied unchanged.
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);
// Full Unicode case folding (Python's str.casefold()): names that differ only in letter
// case fold alike. Bytes that are not UTF-8 are copied unchanged.
std::string case_fold(std::string_view text);

// Number of code points (Python's len() of the decoded text).
std::size_t code_point_count(std::string_view text);

// The longest prefix of at most `count` code points, as a view into `text`.
std::string_view first_code_points(std::string_view text, std::size_t count);

// True for a non-empty text of ASCII digits 0-9 only.
bool is_ascii_digits(std::string_view text);

}  // namespace veltrona::platform
