/*
 * Checks is_off_balance_mark against two handwritten lists that together must equal the
 * enumeration in the bundled schema, so a mark added to or dropped from the schema fails the test
 * until the lists follow. Marks outside the schema then fix the rule's edges.
 */
#include "model/tax_marks.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace veltrona::model {
namespace {

// The values of the official TMapKontaPD list, read from the bundled main schema.
std::set<std::string> official_tax_marks() {
    const std::string schema = testing::read_text(testing::official_schema());
    const auto start = schema.find("<xsd:simpleType name=\"TMapKontaPD\">");
    // Searching from the start of the type finds its own closing tag, not that of an earlier type,
    // and keeps other enumerations out of the list.
    const auto end = schema.find("</xsd:simpleType>", start);
    const std::string list = schema.substr(start, end - start);
    std::set<std::string> marks;
    const std::regex value("enumeration value=\"([^\"]+)\"");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), value); it != std::sregex_iterator(); ++it) {
        // Group 1 is the bare value between the quotes.
        marks.insert((*it)[1]);
    }
    return marks;
}

TEST(TaxMarks, EveryOfficialMarkWithAPbSegmentIsOffBalance) {
    const std::set<std::string> off_balance = {"PD1_PB",   "PD1_PB_1", "PD1_PB_2", "PD1_PB_3", "PD2_PB",
                                               "PD3_PB",   "PD4_PB",   "PD4_PB_1", "PD4_PB_2", "PD4_PB_3",
                                               "PD5_PB",   "PD6_PB",   "PD7_PB",   "PD8_PB_1", "PD8_PB_2"};
    const std::set<std::string> on_balance = {"PD1",   "PD1_1", "PD1_2", "PD1_3", "PD2",   "PD4",  "PD4_1",
                                              "PD4_2", "PD4_3", "PD5",   "PD7",   "PD8_1", "PD8_2"};
    std::set<std::string> both = off_balance;
    both.insert(on_balance.begin(), on_balance.end());
    ASSERT_EQ(official_tax_marks(), both);

    for (const auto& mark : off_balance) EXPECT_TRUE(is_off_balance_mark(mark)) << mark;
    for (const auto& mark : on_balance) EXPECT_FALSE(is_off_balance_mark(mark)) << mark;
    // Marks outside the list: only a whole "PB" segment counts.
    for (const char* mark : {"X_PB", "_PB", "A_PB_B"}) EXPECT_TRUE(is_off_balance_mark(mark)) << mark;
    // A segment must follow an underscore and be exactly "PB": "PB" has no underscore before it,
    // "PD1_PBX" runs on, and "PD1_P_B" splits it.
    for (const char* mark : {"PB", "PD1_PBX", "PD1PB", "PD1_P_B", ""}) EXPECT_FALSE(is_off_balance_mark(mark)) << mark;
}

}  // namespace
}  // namespace veltrona::model
