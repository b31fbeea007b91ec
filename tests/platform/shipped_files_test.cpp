/*
 * Checks which of two candidate places shipped_path picks for one relative path. Each table row
 * lays out a folder tree through its function and names the place that must win. The loop gives
 * each row a fresh temporary folder, so files of one row cannot decide another. When neither place
 * has the file, the answer is still the path beside the program.
 */
#include "platform/shipped_files.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace veltrona {
namespace {

namespace fs = std::filesystem;

// A program in "<prefix>/bin" looks for "schemas/set/main.xsd" beside itself, then in
// "<prefix>/share/veltrona".
struct Layout {
    const char* name;
    // Only bin exists when this is called; a row that needs the data folder gets it from
    // make_file, which creates the parents.
    std::function<void(const fs::path& bin, const fs::path& data)> lay_out;
    const char* expected;  // "beside" or "data"
};

void make_file(const fs::path& path) {
    fs::create_directories(path.parent_path());
    testing::write_text(path, "x");
}

TEST(ShippedFiles, BesideTheProgramFirstThenTheInstalledDataFolder) {
    const Layout layouts[] = {
        {"only beside", [](const fs::path& bin, const fs::path&) { make_file(bin / "schemas/set/main.xsd"); }, "beside"},
        {"only in the data folder", [](const fs::path&, const fs::path& data) { make_file(data / "schemas/set/main.xsd"); },
         "data"},
        {"in both",
         [](const fs::path& bin, const fs::path& data) {
             make_file(bin / "schemas/set/main.xsd");
             make_file(data / "schemas/set/main.xsd");
         },
         "beside"},
        {"in neither", [](const fs::path&, const fs::path&) {}, "beside"},
        {"a file named like the folder beside",
         [](const fs::path& bin, const fs::path& data) {
             // With a regular file in place of the folder, the path below it cannot be resolved at
             // all, and the search must still go on to the data folder.
             make_file(bin / "schemas");
             make_file(data / "schemas/set/main.xsd");
         },
         "data"},
        {"a dangling link beside",
         [](const fs::path& bin, const fs::path& data) {
             fs::create_directories(bin / "schemas/set");
             // The target is never created, so a check that follows links finds no file here.
             fs::create_symlink(bin / "nowhere.xsd", bin / "schemas/set/main.xsd");
             make_file(data / "schemas/set/main.xsd");
         },
         "data"},
    };
    for (const auto& layout : layouts) {
        testing::TempFolder folder;
        const fs::path bin = folder.path() / "prefix" / "bin";
        const fs::path data = folder.path() / "prefix" / "share" / "veltrona";
        fs::create_directories(bin);
        layout.lay_out(bin, data);
        const fs::path relative = fs::path("schemas") / "set" / "main.xsd";
        const fs::path expected = std::string(layout.expected) == "beside" ? bin / relative : data / relative;
        EXPECT_EQ(platform::shipped_path(relative, bin), expected) << layout.name;
    }
}

}  // namespace
}  // namespace veltrona
