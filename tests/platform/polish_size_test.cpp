// Sizes and counts written the Polish way in the report's own texts.
#include "platform/polish_amount.h"
#include "platform/polish_size.h"

#include <gtest/gtest.h>

#include <vector>

namespace veltrona::platform {
namespace {

TEST(PolishNumbers, SizesTakeTheUnitThatFitsWithOneDecimalAfterAComma) {
    struct Case {
        std::uint64_t bytes;
        std::string text;
    };
    // Units step by 1000, not 1024, and the one decimal is rounded half up: 12'849 bytes are
    // 12.849 kB, written 12,8, while 12'850 become 12,9. Rounding can also move the unit:
    // 999'950'000 bytes would read 1000,0 MB, so they show as 1,0 GB. Below 1000 the bytes stay
    // whole.
    for (const Case& c : std::vector<Case>{{0, "0 B"},
                                           {999, "999 B"},
                                           {1000, "1,0 kB"},
                                           {12'849, "12,8 kB"},
                                           {12'850, "12,9 kB"},
                                           {98'949'999, "98,9 MB"},
                                           {999'949'999, "999,9 MB"},
                                           {999'950'000, "1,0 GB"},
                                           {2'000'000'681, "2,0 GB"}}) {
        EXPECT_EQ(polish_size(c.bytes), c.text) << c.bytes;
    }
}

TEST(PolishNumbers, CountsHaveTheirThousandsApart) {
    // Groups of three are counted from the right and the minus sign takes no place in them: -4321
    // gives -4 321.
    for (const auto& [count, text] : std::vector<std::pair<std::int64_t, std::string>>{
             {0, "0"}, {999, "999"}, {1000, "1 000"}, {21000, "21 000"}, {1234567, "1 234 567"}, {-4321, "-4 321"}}) {
        EXPECT_EQ(polish_count(count), text);
    }
}

}  // namespace
}  // namespace veltrona::platform
