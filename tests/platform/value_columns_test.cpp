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
    // A value spread over lines is on none of them.
    EXPECT_TRUE(columns_in("<a>x\ny</a>", {{1, {"x\ny", "x"}}, {2, {"y"}}}).empty());
}

TEST(ValueColumns, TextOfADeclared8BitEncodingIsComparedDecoded) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>";
    EXPECT_EQ(columns_in(head + "<a>Krak\xF3w</a>", {{1, {"Kraków"}}}), (Columns{{{1, "Kraków"}, 49}}));
}

}  // namespace
}  // namespace veltrona::platform
