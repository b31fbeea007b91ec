// The path of local names beside libxml2's node path: one place gets one path whatever
// prefixes or default namespace the file uses, in the streamed reading as over the whole tree.
#include "pipeline/pipeline.h"
#include "support/files.h"
#include "support/whole_tree_oracle.h"

#include <gtest/gtest.h>

namespace veltrona::pipeline {
namespace {

// The example with its faults, its own elements written with `prefix` ("tns:" as shipped,
// "" for the default namespace).
std::string example_with_prefix(const std::string& prefix) {
    std::string text = testing::read_text(std::filesystem::path(VELTRONA_SOURCE_DIR) / "examples" / "przyklad_z_bledami.xml");
    if (prefix == "tns:") return text;
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t found = text.find("tns:", at);
        if (found == std::string::npos) {
            out.append(text, at);
            break;
        }
        out.append(text, at, found - at);
        out += found > 0 && text[found - 1] == ':' ? "tns:" : prefix;  // keeps "xmlns:tns" apart
        at = found + 4;
    }
    const std::string declared = "xmlns:tns=";
    if (auto place = out.find(declared); place != std::string::npos) out.replace(place, declared.size(), "xmlns=");
    return out;
}

TEST(LocalPath, OnePlaceOnePathWhateverTheNamespaceForm) {
    testing::TempFolder folder;
    const auto schema = testing::official_schema();
    std::vector<std::vector<std::string>> paths;
    for (const std::string prefix : {"tns:", "a:", ""}) {
        std::string text = example_with_prefix(prefix);
        if (prefix == "a:") {
            if (auto place = text.find("xmlns="); place != std::string::npos) text.replace(place, 6, "xmlns:a=");
        }
        const auto file = folder.write("przyklad_" + std::to_string(paths.size()) + ".xml", text);
        const model::FileResult streamed = validate_file(file, schema);
        const model::FileResult whole = testing::validate_file_whole_tree(file, schema);
        std::vector<std::string> local;
        for (const auto& issue : streamed.issues) {
            if (!issue.path.empty()) local.push_back(issue.local_path);
        }
        std::vector<std::string> whole_local;
        for (const auto& issue : whole.issues) {
            if (!issue.path.empty()) whole_local.push_back(issue.local_path);
        }
        EXPECT_EQ(local, whole_local) << prefix;
        paths.push_back(local);
    }
    ASSERT_FALSE(paths[0].empty());
    EXPECT_EQ(paths[0][0], "/JPK/Podmiot1/IdentyfikatorPodmiotu/NIP");
    EXPECT_NE(std::find(paths[0].begin(), paths[0].end(), "/JPK/ZOiS/ZOiS7[4]/S_12_1"), paths[0].end());
    EXPECT_EQ(paths[1], paths[0]);
    EXPECT_EQ(paths[2], paths[0]);
}

}  // namespace
}  // namespace veltrona::pipeline
