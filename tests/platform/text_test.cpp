#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

namespace veltrona::platform {
namespace {

using namespace std::string_view_literals;

struct TrimCase {
    std::string_view text;
    std::string_view expected;
};

TEST(TextTrim, StripsUnicodeWhiteSpaceAtBothEndsOnly) {
    const TrimCase cases[] = {
        {"", ""},
        {" \t\r\n\v\f", ""},
        {"\u00a0\u3000\u2028 ", ""},
        {"  abc  ", "abc"},
        {"\tKonto 401\n", "Konto 401"},
        {"\u00a0123\u00a0", "123"},                      // no-break space
        {"\u3000żółć\u3000", "żółć"},                     // ideographic space
        {"\u2000\u200a\u202f\u205f\u1680x\u0085\u2029", "x"},
        {"\x1c\x1d\x1e\x1fx\x1f", "x"},                   // information separators count as white space
        {"a \u00a0 b", "a \u00a0 b"},                     // inner white space stays
        {"\u200bx\u200b", "\u200bx\u200b"},               // zero width space is not white space
        {"\ufeffx", "\ufeffx"},                           // nor is the byte order mark
        {" \xff ", "\xff"},                               // a stray byte is content
        {" \xe2\x80 ", "\xe2\x80"},                       // a cut U+2028 is not white space
        {"x", "x"},
        {" \tx\u00a0 ", "x"},                              // ASCII at one end, other white space at the other
        {"\u3000 x\n", "x"},
        {" \xe2\x80x ", "\xe2\x80x"},                     // a cut sequence never takes the ASCII byte after it
        {"x\xe2\x80\xa8", "x"},                          // U+2028 after ASCII content
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trim(c.text), c.expected) << quoted(c.text);
        EXPECT_EQ(is_blank(c.text), c.expected.empty()) << quoted(c.text);
    }
}

TEST(TextTrim, ReturnsAViewIntoTheInput) {
    const std::string text = "\u00a0 abc \t";
    const std::string_view result = trim(text);
    EXPECT_EQ(result.data(), text.data() + 3);
    EXPECT_EQ(result.size(), 3u);
}

struct QuotedCase {
    std::string_view text;
    std::string_view expected;
};

TEST(TextQuoted, WritesPythonReprOfTheText) {
    const QuotedCase cases[] = {
        {"", "''"},
        {"abc", "'abc'"},
        {"it's", "\"it's\""},                          // single quote only: double quotes
        {"say \"hi\"", "'say \"hi\"'"},
        {"it's \"x\"", "'it\\'s \"x\"'"},              // both quotes: single quotes, escaped
        {"a\\b", "'a\\\\b'"},
        {"\\'", "\"\\\\'\""},
        {"\t\n\r", "'\\t\\n\\r'"},
        {"\v\f\x1b\x7f", "'\\x0b\\x0c\\x1b\\x7f'"},
        {"\0z"sv, "'\\x00z'"},
        {"\u0085\u009f", "'\\x85\\x9f'"},                 // C1 controls
        {"Zażółć gęślą jaźń", "'Zażółć gęślą jaźń'"},
        {"1\u00a0000", "'1\\xa0000'"},                    // no-break space
        {"a\u3000b", "'a\\u3000b'"},
        {"\u2028\u2029", "'\\u2028\\u2029'"},             // line and paragraph separators
        {"x\u200by", "'x\\u200by'"},                      // format character
        {"\u00ad\ufeff", "'\\xad\\ufeff'"},
        {"\ue000", "'\\ue000'"},                          // private use
        {"\U000f0000\U0010fffd", "'\\U000f0000\\U0010fffd'"},
        {"\u0378\U000e0080", "'\\u0378\\U000e0080'"},      // unassigned
        {"\uffff", "'\\uffff'"},                          // noncharacter
        {"\U0001f600 \U00020000", "'\U0001f600 \U00020000'"},  // emoji and CJK stay
        {"\u20ac\u2192", "'\u20ac\u2192'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quoted(c.text), c.expected);
    }
}

TEST(TextQuoted, TakesStdStringArguments) {
    // std::quoted must not be chosen for these calls through argument-dependent lookup.
    std::string text = "it's";
    const std::string constant_text = "a\tb";
    EXPECT_EQ(quoted(text), "\"it's\"");
    EXPECT_EQ(quoted(constant_text), "'a\\tb'");
    EXPECT_EQ(quoted(std::string("\u00a0")), "'\\xa0'");
}

TEST(TextQuoted, ShowsBytesThatAreNotUtf8AsEscapedSurrogates) {
    // Surrogates cannot appear in valid UTF-8; their encoded form is such a byte run too.
    const QuotedCase cases[] = {
        {"\xff", "'\\udcff'"},
        {"a\x80z", "'a\\udc80z'"},
        {"\xc3", "'\\udcc3'"},                      // truncated ó
        {"\xc0\xaf", "'\\udcc0\\udcaf'"},           // overlong /
        {"\xed\xa0\x80", "'\\udced\\udca0\\udc80'"},  // the surrogate U+D800
        {"\xf4\x90\x80\x80", "'\\udcf4\\udc90\\udc80\\udc80'"},  // above U+10FFFF
        {"\xe2\x82\xac\xe2\x82", "'\u20ac\\udce2\\udc82'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quoted(c.text), c.expected);
    }
}

TEST(TextPrintable, EscapesWhatQuotedEscapesButKeepsQuotesAndBackslashes) {
    const QuotedCase cases[] = {
        {"", ""},
        {"C:\\Dane\\plik 'a' \"b\".xml", "C:\\Dane\\plik 'a' \"b\".xml"},  // paths keep their look
        {"zażółć € 😀", "zażółć € 😀"},
        {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
        {"\x1b]0;tytul\x07\x1b[2J", "\\x1b]0;tytul\\x07\\x1b[2J"},  // would retitle and clear a terminal
        {"\0x\x7f\u0085\u009b"sv, "\\x00x\\x7f\\x85\\x9b"},           // NUL, DEL, C1 controls
        {"\u00a0\u200e\u202e\u2028", "\\xa0\\u200e\\u202e\\u2028"},   // no-break space, direction marks, separator
        {"\U000e0001", "\\U000e0001"},
        // Bytes that are not UTF-8 show as their own value.
        {"\xff|\xc3.|\xed\xa0\x80|\xc0\xaf|\xf4\x90\x80\x80", "\\xff|\\xc3.|\\xed\\xa0\\x80|\\xc0\\xaf|\\xf4\\x90\\x80\\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printable_form(c.text), c.expected) << quoted(c.text);
        // What it writes is printable through and through: a second pass changes nothing.
        EXPECT_EQ(printable_form(c.expected), c.expected) << quoted(c.text);
    }
}

TEST(TextUtf8, CharSizeIsZeroForBytesThatStartNoWellFormedSequence) {
    const std::pair<std::string_view, std::size_t> cases[] = {
        {"", 0},          {"a", 1},          {"\0"sv, 1},      {"żx", 2},          {"€", 3},
        {"😀", 4},        {"\xff", 0},       {"\x80", 0},       {"\xc3", 0},        {"\xc3(", 0},
        {"\xc0\xaf", 0},  {"\xed\xa0\x80", 0}, {"\xf4\x90\x80\x80", 0}, {"\xe2\x82", 0},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(utf8_char_size(text), expected) << quoted(text);
    }
}

struct CaseMappingCase {
    std::string_view text;
    std::string_view upper;
    std::string_view lower;
};

TEST(TextCase, MapsLikePythonUpperAndLower) {
    const CaseMappingCase cases[] = {
        {"", "", ""},
        {"pl", "PL", "pl"},
        {"Pd1_pb", "PD1_PB", "pd1_pb"},
        {"żółć", "ŻÓŁĆ", "żółć"},
        {"ZAŻÓŁĆ GĘŚLĄ JAŹŃ", "ZAŻÓŁĆ GĘŚLĄ JAŹŃ", "zażółć gęślą jaźń"},
        {"ı", "I", "ı"},                 // byte length changes: ı is 2 bytes, I is 1
        {"ǆǅǄ", "ǄǄǄ", "ǆǆǆ"},
        {"ⱥȺ", "ȺȺ", "ⱥⱥ"},              // 3-byte and 2-byte forms of one pair
        {"\U00010428\U00010400", "\U00010400\U00010400", "\U00010428\U00010428"},  // Deseret
        // Full mappings: one character becomes several.
        {"Straße", "STRASSE", "straße"},
        {"ẞ", "ẞ", "ß"},
        {"ﬁrma", "FIRMA", "ﬁrma"},
        {"ŉ", "ʼN", "ŉ"},
        {"ᾳᾼ", "ΑΙΑΙ", "ᾳᾳ"},
        {"İ", "İ", "i\u0307"},
        {"ΟΔΟΣ", "ΟΔΟΣ", "οδοσ"},        // no final-sigma rule (Python: οδος)
        {"a\xff" "b\xc5", "A\xff" "B\xc5", "a\xff" "b\xc5"},  // stray bytes are kept
        {"1\u00a0€", "1\u00a0€", "1\u00a0€"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_upper(c.text), c.upper) << quoted(c.text);
        EXPECT_EQ(to_lower(c.text), c.lower) << quoted(c.text);
    }
}

struct CodePointCase {
    std::string_view text;
    std::size_t count;
    std::string_view first_two;
};

TEST(TextCodePoints, CountAndCutOnCharacterBoundaries) {
    const CodePointCase cases[] = {
        {"", 0, ""},
        {"a", 1, "a"},
        {"abc", 3, "ab"},
        {"żółć", 4, "żó"},
        {"\U0001f600\u20acx", 3, "\U0001f600\u20ac"},
        {"\xff\xfe", 2, "\xff\xfe"},
        {"\xe2\x82z", 3, "\xe2\x82"},       // a cut sequence counts byte by byte
        {"\xf0\x9f\x98\x80\x80", 2, "\xf0\x9f\x98\x80\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(code_point_count(c.text), c.count) << quoted(c.text);
        EXPECT_EQ(first_code_points(c.text, 2), c.first_two) << quoted(c.text);
    }
}

TEST(TextCodePoints, FirstCodePointsLimits) {
    EXPECT_EQ(first_code_points("żółć", 0), "");
    EXPECT_EQ(first_code_points("żółć", 3), "żół");
    EXPECT_EQ(first_code_points("żółć", 4), "żółć");
    EXPECT_EQ(first_code_points("żółć", 100), "żółć");
}

TEST(TextDigits, AcceptsOnlyNonEmptyAsciiDigits) {
    const std::pair<std::string_view, bool> cases[] = {
        {"0", true},     {"0123456789", true}, {"", false},     {" 1", false},
        {"1 ", false},   {"12a", false},       {"-1", false},   {"1.0", false},
        {"\u0661", false},  // Arabic-Indic one is a digit, but not ASCII
        {"\uff11", false},  // fullwidth one
        {"1\0"sv, false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(is_ascii_digits(text), expected) << quoted(text);
    }
}

}  // namespace
}  // namespace veltrona::platform
