#include "platform/leftovers.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <set>
#include <string>

namespace veltrona::platform {
namespace {

namespace fs = std::filesystem;

std::set<std::string> entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

TEST(Leftovers, RemovesOnlyUnmarkedEntriesOfTheExactPattern) {
    testing::TempFolder folder;
    const fs::path outside = folder.path() / "poza";
    fs::create_directories(outside);
    fs::create_directories(folder.path() / "w");
    const fs::path in_use = folder.write("w/.walidator-update-Zajety.part", "pobierany");
    for (const char* name : {".walidator-update-aB3dE9.part", ".walidator-update-000000.part", "jpk-xsd-q1w2e3/main.xsd",
                             ".walidator-update-abc.part", ".walidator-update-aB3dE9.partx", "walidator-update-aB3dE9.part",
                             ".walidator-update-aB-dE9.part", "Veltrona-3.1.0.zip"}) {
        folder.write(std::string("w/") + name, "x");
    }
    // A link named like a leftover is left alone, and so is what it points at.
    testing::write_text(outside / "cel.txt", "cudzy plik");
    fs::create_symlink(outside / "cel.txt", folder.path() / "w" / ".walidator-update-Link01.part");

    int fd = ::open(in_use.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    mark_in_use(fd);
    remove_leftovers(folder.path() / "w", ".walidator-update-", ".part");
    remove_leftovers(folder.path() / "w", "jpk-xsd-", "");

    EXPECT_EQ(entries(folder.path() / "w"),
              (std::set<std::string>{".walidator-update-Zajety.part", ".walidator-update-abc.part",
                                     ".walidator-update-aB3dE9.partx", "walidator-update-aB3dE9.part",
                                     ".walidator-update-aB-dE9.part", "Veltrona-3.1.0.zip",
                                     ".walidator-update-Link01.part"}));
    EXPECT_EQ(testing::read_text(outside / "cel.txt"), "cudzy plik");

    // Once its holder lets go, the marked file is a leftover like the others.
    ::close(fd);
    remove_leftovers(folder.path() / "w", ".walidator-update-", ".part");
    EXPECT_FALSE(fs::exists(in_use));
}

TEST(Leftovers, AMissingFolderIsNoError) {
    testing::TempFolder folder;
    remove_leftovers(folder.path() / "brak", "jpk-xsd-", "");
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

}  // namespace
}  // namespace veltrona::platform
