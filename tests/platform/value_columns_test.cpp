#include "platform/value_columns.h"
#include "support/files.h"

#include <gtest/gtest.h>

namespace veltrona::platform {
namespace {

using Columns = std::map<std::pair<long, std::string>, long>;

Columns columns_in(const std::string& content, const std::map<long, std::set<std::string>>& wanted) {
    testing::TempFolder folder;
    InputFile file(folder.write("plik.xml", content));
    return value_columns(file, wanted);
}

TEST(ValueColumns, TheFirstWholeContentOrAttributeValueOnItsLine) {
    const std::string line = "<r><S_1>11</S_1><S_1>1</S_1><b k=\"1\"/><c k='x y'/></r>";
    EXPECT_EQ(columns_in(line, {{1, {"1", "11", "x y", "r", "S_1", "none"}}}),
              (Columns{{{1, "1"}, 22}, {{1, "11"}, 9}, {{1, "x y"}, 45}}));
    // Only the wanted lines count: line 2 holds the value first, line 3 is asked for.
    EXPECT_EQ(columns_in("<r>\n<a>5</a>\n<b>6</b><a>5</a>\n</r>", {{3, {"5"}}}), (Columns{{{3, "5"}, 12}}));
    // Entities are read as the characters they stand for.
    EXPECT_EQ(columns_in("<r><a>Kowalski &amp; Syn</a><b v='&quot;A&quot;'/></r>", {{1, {"Kowalski & Syn", "\"A\""}}}),
              (Columns{{{1, "Kowalski & Syn"}, 7}, {{1, "\"A\""}, 35}}));
    // A value spread over lines is on none of them.
    EXPECT_TRUE(columns_in("<a>x\ny</a>", {{1, {"x\ny", "x"}}, {2, {"y"}}}).empty());
}

TEST(ValueColumns, TextOfADeclared8BitEncodingIsComparedDecoded) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>";
    EXPECT_EQ(columns_in(head + "<a>Krak\xF3w</a>", {{1, {"Kraków"}}}), (Columns{{{1, "Kraków"}, 49}}));
}

TEST(ByteColumns, CharacterColumnsBecomeTheBytesTheyStartAt) {
    testing::TempFolder folder;
    // Line 2: "ż" takes bytes 4-5, so character 5 ("<") starts at byte 6 and the line has 8
    // characters (none at 9); line 3 is ASCII.
    InputFile file(folder.write("plik.xml", "<r>\n<a>ż</a>\n<b/>\n"));
    EXPECT_EQ(byte_columns(file, {{2, {1, 4, 5, 8, 9}}, {3, {2}}}),
              (std::map<std::pair<long, long>, long>{{{2, 1}, 1}, {{2, 4}, 4}, {{2, 5}, 6}, {{2, 8}, 9}, {{3, 2}, 2}}));
    // In a declared 8-bit encoding every byte is a character.
    InputFile windows(folder.write("cp.xml", "<?xml version='1.0' encoding='windows-1250'?>\n<a>\xBF</a>\n"));
    EXPECT_EQ(byte_columns(windows, {{2, {5}}}), (std::map<std::pair<long, long>, long>{{{2, 5}, 5}}));
}

}  // namespace
}  // namespace veltrona::platform
