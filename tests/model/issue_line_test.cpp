// Findings written to a spool line and read back are the same findings, whatever bytes
// their texts hold.
#include "model/issue_line.h"

#include <gtest/gtest.h>

namespace veltrona::model {
namespace {

TEST(IssueLine, EveryFieldComesBackWhateverItsText) {
    Issue full;
    full.level = Level::error;
    full.category = "XSD";
    full.code = "NIEZGODNOSC_XSD";
    full.message = "Pole „K_1”: wartość\n\\n, \r\x1f\\s i \\ na końcu\\";
    full.line = 1234567;
    full.column = -3;
    full.path = "/tns:JPK/tns:Dziennik[12]";
    full.technical = std::string("bajty spoza UTF-8: \xff\xfe\0 i dalej", 30);
    full.account_number = "\\";
    full.account_name = "";
    full.field_path = "Dziennik → D_11";
    full.field_value = "\\";

    Issue bare;  // no line, no column, no value, empty texts
    Issue empty_value = bare;
    empty_value.field_value = "";

    for (const Issue& issue : {full, bare, empty_value}) {
        std::string line;
        append_issue_line(issue, line);
        ASSERT_TRUE(line.ends_with('\n'));
        EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line per finding";
        EXPECT_EQ(issue_from_line(line), issue);
        EXPECT_EQ(issue_from_line(std::string_view(line).substr(0, line.size() - 1)), issue);
    }
}

}  // namespace
}  // namespace veltrona::model
