// Counted nouns in the window's own texts follow Polish grammar.
#include "platform/polish_plural.h"

#include <gtest/gtest.h>

namespace veltrona::platform {
namespace {

TEST(PolishPlural, PicksTheFormThatFollowsTheNumber) {
    struct Case {
        std::int64_t count;
        std::string files, entries;
    };
    // The last digits decide: 1 by itself takes the singular, endings 2 to 4 take the second form
    // and the rest the third, except that 12 to 14 also take the third. So 22 gives "22 pliki" but
    // 112 gives "112 plików", and 21 and 101 do not go back to the singular.
    for (const auto& c : std::vector<Case>{
             {0, "0 plików", "0 pozycji"},        {1, "1 plik", "1 pozycja"},
             {2, "2 pliki", "2 pozycje"},         {4, "4 pliki", "4 pozycje"},
             {5, "5 plików", "5 pozycji"},        {11, "11 plików", "11 pozycji"},
             {12, "12 plików", "12 pozycji"},     {14, "14 plików", "14 pozycji"},
             {21, "21 plików", "21 pozycji"},     {22, "22 pliki", "22 pozycje"},
             {101, "101 plików", "101 pozycji"},  {112, "112 plików", "112 pozycji"},
             {1004, "1004 pliki", "1004 pozycje"}, {470000, "470000 plików", "470000 pozycji"},
         }) {
        EXPECT_EQ(counted(c.count, kFiles), c.files);
        EXPECT_EQ(counted(c.count, kEntries), c.entries);
    }
}

}  // namespace
}  // namespace veltrona::platform
