#include "platform/compact_string_map.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>

namespace veltrona::platform {
namespace {

// Against std::unordered_map over keys that share prefixes, are empty, are long enough to
// get a block of their own, and come again after the table grew many times.
TEST(CompactStringMap, AgreesWithAnOrdinaryMapThroughGrowth) {
    CompactStringMap<long> compact;
    std::unordered_map<std::string, long> expected;
    std::vector<std::string> keys = {"", "a", std::string(1, '\0'), std::string(300000, 'x'), std::string(300000, 'y')};
    for (int i = 0; i < 200000; ++i) keys.push_back("FV/2024/" + std::to_string(i % 150000) + (i % 7 == 0 ? "\n" : ""));
    long value = 0;
    for (const std::string& key : keys) {
        ++value;
        auto [stored, inserted] = compact.try_emplace(key, value);
        auto [it, expected_inserted] = expected.try_emplace(key, value);
        ASSERT_EQ(inserted, expected_inserted) << key.substr(0, 20);
        ASSERT_EQ(stored, it->second) << key.substr(0, 20);
    }
    EXPECT_EQ(compact.size(), expected.size());
    // Values stay where they were stored, whatever came after; each key keeps its number.
    for (const auto& [key, stored] : expected) {
        auto [found, inserted] = compact.try_emplace(key, -1);
        EXPECT_FALSE(inserted);
        EXPECT_EQ(found, stored);
        const std::optional<std::uint32_t> index = compact.find(key);
        ASSERT_TRUE(index.has_value());
        EXPECT_EQ(compact.key(*index), key);
        EXPECT_EQ(compact.value(*index), stored);
        EXPECT_EQ(compact.insert(key).first, *index);
    }
    EXPECT_FALSE(compact.find("FV/2024/150000").has_value());
    EXPECT_FALSE(compact.find(std::string(300000, 'z')).has_value());
    // Numbers follow the order of first insertion.
    EXPECT_EQ(compact.key(0), "");
    EXPECT_EQ(compact.key(3), std::string(300000, 'x'));
}

TEST(CompactStringMap, StoredValuesCanBeChangedInPlace) {
    CompactStringMap<long> compact;
    compact.try_emplace("k", 1).first = 5;
    for (int i = 0; i < 1000; ++i) compact.try_emplace(std::to_string(i), i);
    EXPECT_EQ(compact.try_emplace("k", 0).first, 5);
}

}  // namespace
}  // namespace veltrona::platform
