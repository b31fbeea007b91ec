#include "platform/line_pieces.h"
#include "platform/text.h"
#include "support/files.h"

#include <gtest/gtest.h>

namespace veltrona::platform {
namespace {

struct Expected {
    LinePlace place;
    std::optional<std::string> text;  // none: the file has no such line
    bool cut_before = false;
    bool cut_after = false;
};

void expect_pieces(const std::string& content, const std::vector<Expected>& cases, std::size_t width = 200) {
    testing::TempFolder folder;
    const auto file = folder.write("plik.xml", content);
    std::vector<LinePlace> wanted;
    for (const auto& expected : cases) wanted.push_back(expected.place);
    const auto pieces = read_line_pieces(file, wanted, width);
    for (const auto& expected : cases) {
        SCOPED_TRACE("line " + std::to_string(expected.place.first) + " column " + std::to_string(expected.place.second));
        const auto found = pieces.find(expected.place);
        ASSERT_EQ(found != pieces.end(), expected.text.has_value());
        if (!expected.text) continue;
        EXPECT_EQ(found->second.text, *expected.text);
        EXPECT_EQ(found->second.cut_before, expected.cut_before);
        EXPECT_EQ(found->second.cut_after, expected.cut_after);
    }
}

TEST(LinePieces, ShortLinesWhole) {
    expect_pieces("a\r\nbb\n\nccc", {{{1, 1}, "a"},
                                     {{2, 2}, "bb"},
                                     {{3, 0}, ""},
                                     {{4, 3}, "ccc"},  // no line end after the last line
                                     {{5, 1}, std::nullopt}});
    expect_pieces("a\nb\n", {{{2, 1}, "b"}, {{3, 1}, std::nullopt}});
}

TEST(LinePieces, LongLinesAreCutAroundTheColumn) {
    std::string line(1000, 'x');
    line.replace(499, 3, "<v>");  // columns 500-502
    const std::string content = "<a>\n" + line + "\n</a>\n";
    expect_pieces(content, {
                               {{2, 500}, std::string(100, 'x') + "<v>" + std::string(97, 'x'), true, true},
                               {{2, 5}, std::string(200, 'x'), false, true},
                               {{2, 1000}, std::string(200, 'x'), true, false},
                               {{1, 500}, "<a>"},
                           });
    // Wider than one read of the file: a line of 300,000 characters, the column near its end.
    std::string wide(300000, 'y');
    wide.replace(299000, 1, "Z");
    expect_pieces(wide, {{{1, 299001}, std::string(10, 'y') + "Z" + std::string(9, 'y'), true, true}}, 20);
}

TEST(LinePieces, CharactersStayWholeAndTheTextValid) {
    // 300 two-byte letters; column 301 is the first byte of the 151st.
    std::string polish;
    for (int i = 0; i < 300; ++i) polish += "ą";
    expect_pieces(polish + "\n", {{{1, 301}, polish.substr(0, 200 * 2), true, true}});
    expect_pieces("x\xFF\xC4y\n</script>[exec rm]\x01\n",
                  {{{1, 1}, "x\xEF\xBF\xBD\xEF\xBF\xBDy"}, {{2, 1}, "</script>[exec rm]\x01"}});
    // UTF-16 text is not read as lines, with a byte-order mark or without one.
    expect_pieces(std::string("\xFF\xFE<\0a\0>\0", 8), {{{1, 1}, std::nullopt}});
    expect_pieces(std::string("<\0?\0x\0m\0l\0", 10), {{{1, 1}, std::nullopt}});
    expect_pieces(std::string("\0<\0?\0x\0m\0l", 10), {{{1, 1}, std::nullopt}});
}

TEST(LinePieces, ADeclared8BitEncodingIsDecoded) {
    // "Wisła Kraków" in windows-1250 and in ISO-8859-2; 0x81 has no character in windows-1250.
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n";
    expect_pieces(declaration + "<a>Wis\xB3" "a Krak\xF3w \x81</a>\n", {{{2, 1}, "<a>Wisła Kraków \xEF\xBF\xBD</a>"}});
    expect_pieces("<?xml version='1.0' encoding='ISO-8859-2'?>\n<a>Wis\xB3" "a Krak\xF3w</a>\n",
                  {{{2, 1}, "<a>Wisła Kraków</a>"}});
    // Every byte a character: 300 letters "ł" cut at 20 around byte column 101.
    expect_pieces(declaration + std::string(300, '\xB3') + "\n", {{{2, 101}, [] {
                                                                     std::string text;
                                                                     for (int i = 0; i < 20; ++i) text += "ł";
                                                                     return text;
                                                                 }(), true, true}},
                  20);
    // Without a declaration, or with UTF-8 declared, the same bytes are no UTF-8.
    expect_pieces("<a>Wis\xB3" "a</a>\n", {{{1, 1}, "<a>Wis\xEF\xBF\xBD" "a</a>"}});
}

TEST(LinePieces, ACarriageReturnAloneEndsNoLine) {
    // As for libxml2, which numbers lines at line feeds only.
    expect_pieces("<a>\r<b/>\r</a>\r", {{{1, 1}, "<a>\r<b/>\r</a>\r"}, {{2, 1}, std::nullopt}});
}

TEST(LinePieces, AFileThatIsGoneGivesNothing) {
    EXPECT_TRUE(read_line_pieces("/nonexistent/plik.xml", {{1, 1}}, 200).empty());
}

}  // namespace
}  // namespace veltrona::platform
