// The white-space rules of the compiled validator's value checks, which read the text eight
// bytes at a time, against plain byte-by-byte rules over generated texts of every length
// around the word boundaries.
#include "core/compiled_simple_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace veltrona::core::compiled_schema {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string collapsed_byte_by_byte(std::string_view text) {
    std::string result;
    bool in_space = false;
    for (const char c : text) {
        if (is_space(c)) {
            in_space = !result.empty();
            continue;
        }
        if (in_space) result += ' ';
        in_space = false;
        result += c;
    }
    return result;
}

std::string replaced_byte_by_byte(std::string_view text) {
    std::string result(text);
    std::replace_if(result.begin(), result.end(), is_space, ' ');
    return result;
}

long characters_byte_by_byte(std::string_view text) {
    return std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// Letters and single spaces, as values are, with one other piece (white space, a space more,
// a control character) somewhere in most of them.
std::string generated_text(std::mt19937& random, std::size_t length) {
    const std::vector<std::string> plain = {"a", "7", " ", "\xC5\x82"};
    const std::vector<std::string> other = {" ", "\t", "\n", "\r", "\x01", "  "};
    auto pick = [&](const std::vector<std::string>& pieces) {
        return pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    };
    std::string text;
    while (text.size() < length) text += pick(plain);
    if (std::uniform_int_distribution<int>(0, 3)(random) > 0) {
        text.insert(std::uniform_int_distribution<std::size_t>(0, text.size())(random), pick(other));
    }
    return text;
}

TEST(CompiledSimpleTypes, WhiteSpaceRulesAgreeWithAByteByByteReading) {
    // A string type with length facets: its check counts the characters of the collapsed value.
    const SimpleType bounded{Primitive::string, Whitespace::collapse, 3, 11, 0, 0, 0, 0, std::nullopt, std::nullopt,
                             std::nullopt, std::nullopt, {}, {}, 0, 0, true};
    Tables tables{};
    tables.simple_types = std::span(&bounded, 1);
    std::mt19937 random(5);
    std::string scratch;
    for (int n = 0; n < 20000; ++n) {
        const std::string text = generated_text(random, static_cast<std::size_t>(n % 41));
        const std::string collapsed = collapsed_byte_by_byte(text);
        ASSERT_EQ(normalized(Whitespace::collapse, text, scratch), collapsed) << '"' << text << '"';
        ASSERT_EQ(normalized(Whitespace::replace, text, scratch), replaced_byte_by_byte(text)) << '"' << text << '"';
        ASSERT_EQ(normalized(Whitespace::preserve, text, scratch), text);
        ASSERT_EQ(blank(text), std::all_of(text.begin(), text.end(), is_space)) << '"' << text << '"';
        const long characters = characters_byte_by_byte(collapsed);
        ASSERT_EQ(value_valid(tables, 0, text, scratch), characters >= 3 && characters <= 11) << '"' << text << '"';
    }
    // White space only, across word boundaries.
    for (const std::size_t length : {0, 1, 7, 8, 9, 15, 16, 17, 24}) {
        EXPECT_TRUE(blank(std::string(length, ' ') + "\n"));
        EXPECT_FALSE(blank(std::string(length, ' ') + "x"));
        EXPECT_FALSE(blank("x" + std::string(length, '\t')));
    }
}

}  // namespace
}  // namespace veltrona::core::compiled_schema
