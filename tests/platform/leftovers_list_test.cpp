// Leftovers of killed runs on a file system that keeps no extended attributes (ramfs stands in
// for a FAT stick or a share): the per-user list of the program's temporaries proves which
// entries the program made, so those go, and a user's look-alike, an entry a live run holds,
// or a listed name that now means another file stays.
#include "platform/leftovers.h"

#include "platform/own_temporary_folder.h"
#include "platform/part_file.h"
#include "support/files.h"
#include "support/hostile_inputs_table.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>

namespace veltrona::platform {
namespace {

namespace fs = std::filesystem;

using testing::entries;

// Runs `body` in a child that is killed when the body calls its argument with the name of
// what it made, while what it made is still open: a run killed while writing. Returns the name.
using KillWith = std::function<void(const std::string& name)>;
std::string killed_run(const std::function<void(const KillWith&)>& body) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        body([&](const std::string& name) {
            (void)!::write(pipe_ends[1], name.data(), name.size());
            ::close(pipe_ends[1]);
            ::raise(SIGKILL);
        });
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string names;
    char block[512];
    for (ssize_t got; (got = ::read(pipe_ends[0], block, sizeof block)) > 0;) names.append(block, static_cast<std::size_t>(got));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return names;
}

TEST(LeftoversList, RemovesWhatKilledRunsMadeOnAFileSystemWithoutMarks) {
    testing::TempFolder folder;
    const fs::path stick = folder.path() / "pendrive";
    fs::create_directories(stick);
    const std::string appdata = (folder.path() / "appdata").string();
    // Exit codes of the child: 0 all as expected, 77 no private mount namespace, 78 marks work
    // there after all, otherwise a bit per check that failed.
    const int outcome = testing::in_child([&]() -> int {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("ramfs", stick.c_str(), "ramfs", 0, nullptr) != 0)
            return 77;
        testing::write_text(stick / "proba", "x");
        if (::setxattr((stick / "proba").c_str(), "user.veltrona.temporary", "1", 1, 0) == 0) return 78;
        fs::remove(stick / "proba");
        ::setenv("LOCALAPPDATA", appdata.c_str(), 1);

        // Killed runs: a part file and a staging folder with content.
        const std::string part = killed_run([&](const KillWith& kill) {
            PartFile file(stick, ".walidator-update-", ".part");
            file.write(std::string(1 << 20, 'x'));
            kill(file.path().filename().string());
        });
        const std::string staging = killed_run([&](const KillWith& kill) {
            OwnTemporaryFolder made(stick, "jpk-xsd-");
            testing::write_text(made.path() / "main.xsd", "x");
            kill(made.path().filename().string());
        });
        // A killed run's part file whose name the user then gave to a file of their own.
        const std::string replaced = killed_run([&](const KillWith& kill) {
            PartFile file(stick, ".walidator-update-", ".part");
            kill(file.path().filename().string());
        });
        fs::remove(stick / replaced);
        testing::write_text(stick / replaced, "plik uzytkownika");
        // The user's look-alikes, never listed.
        testing::write_text(stick / ".walidator-update-abcdef.part", "plik uzytkownika");
        fs::create_directories(stick / "jpk-xsd-abcdef");
        testing::write_text(stick / "jpk-xsd-abcdef" / "main.xsd", "plik uzytkownika");
        // A live run's part file, held while the cleaning runs.
        int held_pipe[2], go_pipe[2];
        if (::pipe(held_pipe) != 0 || ::pipe(go_pipe) != 0) return 99;
        const pid_t live = ::fork();
        if (live == 0) {
            PartFile file(stick, ".walidator-update-", ".part");
            const std::string name = file.path().filename().string();
            (void)!::write(held_pipe[1], name.data(), name.size());
            ::close(held_pipe[1]);
            char wait_for;
            (void)!::read(go_pipe[0], &wait_for, 1);
            ::_exit(0);
        }
        ::close(held_pipe[1]);
        char name_block[256];
        const ssize_t name_length = ::read(held_pipe[0], name_block, sizeof name_block);
        const std::string held = name_length > 0 ? std::string(name_block, static_cast<std::size_t>(name_length)) : "";

        // A later run, cleaning before it writes its own part file.
        remove_leftovers(stick, ".walidator-update-", ".part");
        remove_leftovers(stick, "jpk-xsd-", "");

        const std::set<std::string> left = entries(stick);

        int failures = 0;
        if (part.empty() || left.contains(part)) failures |= 1;
        if (staging.empty() || left.contains(staging)) failures |= 2;
        if (!left.contains(replaced) || testing::read_text(stick / replaced) != "plik uzytkownika") failures |= 4;
        if (!left.contains(".walidator-update-abcdef.part") || !left.contains("jpk-xsd-abcdef")) failures |= 8;
        if (held.empty() || !left.contains(held)) failures |= 16;
        if (left.size() != 4) failures |= 32;
        (void)!::write(go_pipe[1], "x", 1);
        ::waitpid(live, nullptr, 0);
        ::umount(stick.c_str());
        return failures;
    });
    if (outcome == 77) GTEST_SKIP() << "no private mount namespace with a ramfs here";
    ASSERT_NE(outcome, 78) << "ramfs kept a user extended attribute: not a file system without marks";
    EXPECT_EQ(outcome, 0) << "failed checks (bits): 1 part file, 2 staging folder, 4 replaced name, 8 look-alikes, "
                             "16 held, 32 other entries";
    const std::string seen = outcome == 0 ? "the killed runs' part file (1 MiB) and staging folder removed; the user's "
                                            "look-alikes, the live run's part file and the listed name the user reused stay"
                                          : "failed checks (bits): " + std::to_string(outcome);
    EXPECT_EQ(testing::documented_outcome("LEFTOVERS-WITHOUT-MARKS"), seen) << "outcome: " << seen;
}

}  // namespace
}  // namespace veltrona::platform
