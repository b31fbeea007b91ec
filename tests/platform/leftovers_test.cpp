#include "platform/leftovers.h"

#include "platform/atomic_file.h"
#include "support/files.h"
#include "support/hostile_inputs_table.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

namespace veltrona::platform {
namespace {

namespace fs = std::filesystem;

using testing::entries;

// Opens the file or folder and marks it as the program's temporary; the descriptor is
// returned open (holding the entry) or closed when `hold` is false.
int mark(const fs::path& path, bool hold = false) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    mark_own_temporary(fd);
    if (!hold) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST(Leftovers, RemovesOnlyMarkedUnheldEntriesOfTheExactPattern) {
    testing::TempFolder folder;
    const fs::path w = folder.path() / "w";
    const fs::path outside = folder.path() / "poza";
    fs::create_directories(outside);
    fs::create_directories(w);

    // Marked by the program: an abandoned part file and staging folder go, a held one stays.
    mark(folder.write("w/.walidator-update-aB3dE9.part", "x"));
    mark(folder.write("w/jpk-xsd-q1w2e3/main.xsd", "x").parent_path());
    const int held = mark(folder.write("w/.walidator-update-Zajety.part", "pobierany"), true);
    // A run killed between making its folder and marking it leaves it empty and unmarked: it
    // goes; a new folder that a live run holds stays.
    fs::create_directories(w / "jpk-xsd-Zabity");
    fs::create_directories(w / "jpk-xsd-Nowy01");
    const UniqueFd new_folder = hold_new_folder(w / "jpk-xsd-Nowy01");
    ASSERT_TRUE(new_folder);
    // Marked, but named otherwise, or with a second name elsewhere.
    for (const char* name : {".walidator-update-abc.part", ".walidator-update-aB3dE9.partx",
                             "walidator-update-aB3dE9.part", ".walidator-update-aB-dE9.part"}) {
        mark(folder.write(std::string("w/") + name, "x"));
    }
    mark(folder.write("w/.walidator-update-Linked.part", "x"));
    fs::create_hard_link(w / ".walidator-update-Linked.part", outside / "druga-nazwa.part");
    // The user's own entries with names of the pattern, never marked: a file, a folder with
    // data, a link to a marked file elsewhere, a named pipe.
    folder.write("w/.walidator-update-notes1.part", "notatki");
    folder.write("w/jpk-xsd-backup/sub/data.txt", "dane");
    mark(folder.write("poza/cel.part", "cudzy plik"));
    fs::create_symlink(outside / "cel.part", w / ".walidator-update-Link01.part");
    ASSERT_EQ(::mkfifo((w / ".walidator-update-Fifo01.part").c_str(), 0600), 0);

    remove_leftovers(w, ".walidator-update-", ".part");
    remove_leftovers(w, "jpk-xsd-", "");

    EXPECT_EQ(entries(w), (std::set<std::string>{".walidator-update-Zajety.part", ".walidator-update-abc.part",
                                                 ".walidator-update-aB3dE9.partx", "walidator-update-aB3dE9.part",
                                                 ".walidator-update-aB-dE9.part", ".walidator-update-Linked.part",
                                                 ".walidator-update-notes1.part", "jpk-xsd-backup", "jpk-xsd-Nowy01",
                                                 ".walidator-update-Link01.part", ".walidator-update-Fifo01.part"}));
    EXPECT_EQ(testing::read_text(w / "jpk-xsd-backup" / "sub" / "data.txt"), "dane");
    EXPECT_EQ(testing::read_text(outside / "cel.part"), "cudzy plik");

    // Once its holder lets go, the held file is a leftover like the others.
    ::close(held);
    remove_leftovers(w, ".walidator-update-", ".part");
    EXPECT_FALSE(fs::exists(w / ".walidator-update-Zajety.part"));
}

// The report writer cleans up beside its target before it writes: a user's file and folder
// that happen to be named like its temporaries survive, a killed writer's temporary does not.
TEST(Leftovers, TheReportWriterLeavesTheUsersLookAlikesAlone) {
    testing::TempFolder folder;
    folder.write("d/.raport-backup.tmp/sub/data.txt", "x");
    folder.write("d/.raport-notes1.tmp", "y");
    mark(folder.write("d/.raport-Killed.tmp", "z"));

    AtomicFileWriter writer(folder.path() / "d" / "raport.html");
    writer.write("<html></html>");
    writer.commit();

    const bool kept = testing::read_text(folder.path() / "d/.raport-backup.tmp/sub/data.txt") == "x" &&
                      testing::read_text(folder.path() / "d/.raport-notes1.tmp") == "y";
    const std::string seen = std::string(kept ? "the user's folder and file named like temporaries are kept"
                                              : "the user's look-alikes were removed") +
                             (fs::exists(folder.path() / "d/.raport-Killed.tmp")
                                  ? "; the marked leftover of a killed writer stays"
                                  : "; the marked leftover of a killed writer is removed");
    EXPECT_EQ(testing::documented_outcome("FILE-LOOKALIKE-TEMPORARIES"), seen);
    EXPECT_EQ(entries(folder.path() / "d"),
              (std::set<std::string>{".raport-backup.tmp", ".raport-notes1.tmp", "raport.html"}));
}

TEST(Leftovers, AMissingFolderIsNoError) {
    testing::TempFolder folder;
    remove_leftovers(folder.path() / "brak", "jpk-xsd-", "");
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

}  // namespace
}  // namespace veltrona::platform
