// The path of local names given beside libxml2's node path in the JSON result.
#include "outputs/json_result.h"

#include <gtest/gtest.h>

namespace veltrona::outputs {
namespace {

TEST(LocalNamePath, DropsPrefixesAndKeepsPositions) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"/tns:JPK/tns:ZOiS/tns:ZOiS7[9]/tns:S_12_3", "/JPK/ZOiS/ZOiS7[9]/S_12_3"},
        {"/a:JPK/b:Podmiot1/etd:NIP", "/JPK/Podmiot1/NIP"},
        {"/JPK/Naglowek/DataOd", "/JPK/Naglowek/DataOd"},  // no namespace at all
        {"/tns:JPK/tns:Dziennik[12]/tns:KontoZapis[3]", "/JPK/Dziennik[12]/KontoZapis[3]"},
        {"/*/*[3]/*[2]", std::nullopt},  // a default namespace: libxml2 names no step
        {"/tns:JPK/*[2]", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [node_path, expected] : cases) EXPECT_EQ(local_name_path(node_path), expected) << node_path;
}

}  // namespace
}  // namespace veltrona::outputs
