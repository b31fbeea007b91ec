#include "model/excerpt.h"

#include <gtest/gtest.h>

namespace veltrona::model {
namespace {

TEST(ValueInLine, MarksTheValueWhereTheFileHoldsIt) {
    struct Case {
        std::string text;
        std::string value;
        std::optional<std::string> marked;  // the text marked; none: nothing
    };
    const Case cases[] = {
        {"      <tns:S_1>1</tns:S_1>", "1", "1"},          // the content, not the digit of the name
        {"<etd:NIP>123456789</etd:NIP>", "123456789", "123456789"},
        {"<a kod=\"PD1\" b='PD1'>", "PD1", "PD1"},           // an attribute's value
        {"<a>12,50 zł</a>", "12,50", "12,50"},              // part of the content
        {"<a>x</a>", "y", std::nullopt},
        {"<a>x</a>", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.value);
        const auto found = value_in_line(c.text, c.value);
        ASSERT_EQ(found.has_value(), c.marked.has_value());
        if (!found) continue;
        EXPECT_EQ(c.text.substr(found->first, found->second - found->first), *c.marked);
    }
    // The content wins over an earlier plain occurrence.
    const std::string line = "<S_1 a=\"x1\">1</S_1>";
    EXPECT_EQ(value_in_line(line, "1"), (std::pair<std::size_t, std::size_t>{12, 13}));
}

}  // namespace
}  // namespace veltrona::model
