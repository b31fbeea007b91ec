/*
 * Exercises spools that keep their text in the chunks of a shared store: a Spool appends, and a
 * LineReader gives the lines back. The sharing is observed from outside, through the store's
 * extent for the reuse of chunks and through the number of open descriptors for the single file
 * behind many spools. Some tests pass in a store of their own, while others use default-made
 * spools, which share one store for as long as a spool holds it.
 */
#include "platform/spool_store.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace veltrona::platform {
namespace {

constexpr std::uint64_t CHUNK = SpoolStore::CHUNK_SIZE;

// The iterator's own descriptor is counted as well, so a single result is one too high and only
// the difference between two calls is meaningful.
std::size_t open_descriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

std::vector<std::string> read_lines(const Spool& spool) {
    std::vector<std::string> lines;
    LineReader reader(spool);
    for (std::string line; reader.next(line);) lines.push_back(line);
    return lines;
}

// Lines of varied length, some longer than a chunk, so that records cross chunk borders.
std::string record(int owner, int index) {
    // Indexes 6, 13, 20 and so on give records longer than a chunk; the others have 20 to 519
    // bytes, for example 20 + 37 = 57 for index 1. The number prefix and the fill letter make a
    // mix-up between spools visible.
    std::size_t length = (index % 7 == 6) ? CHUNK + 123 : static_cast<std::size_t>(20 + (index * 37) % 500);
    std::string text = std::to_string(owner) + ":" + std::to_string(index) + ":";
    text.resize(length, static_cast<char>('a' + (owner + index) % 26));
    return text;
}

TEST(SpoolStore, InterleavedSpoolsReadBackExactly) {
    testing::TempFolder folder;
    auto store = std::make_shared<SpoolStore>(folder.path());
    std::vector<Spool> spools;
    for (int owner = 0; owner < 3; ++owner) spools.emplace_back(store);
    std::vector<std::vector<std::string>> expected(3);
    for (int index = 0; index < 60; ++index) {
        for (int owner = 0; owner < 3; ++owner) {
            if (owner == 2 && index % 3 != 0) continue;  // one spool grows slower than the others
            expected[owner].push_back(record(owner, index));
            spools[owner].append(expected[owner].back() + "\n");
        }
    }
    for (int owner = 0; owner < 3; ++owner) {
        EXPECT_EQ(read_lines(spools[owner]), expected[owner]) << owner;
        EXPECT_EQ(read_lines(spools[owner]), expected[owner]) << "second reading of " << owner;
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));  // the store's file has no name
}

TEST(SpoolStore, ChunksOfASpoolThatWentAreReused) {
    testing::TempFolder folder;
    auto store = std::make_shared<SpoolStore>(folder.path());
    const std::string line = std::string(1000, 'x') + "\n";
    std::uint64_t extent_after_first = 0;
    for (int round = 0; round < 5; ++round) {
        // The spool dies at the end of each round, which frees its chunks before the next round
        // starts.
        Spool spool(store);
        for (int i = 0; i < 100; ++i) spool.append(line);
        if (round == 0) extent_after_first = store->extent();
        EXPECT_EQ(store->extent(), extent_after_first) << "round " << round;
        EXPECT_EQ(read_lines(spool).size(), 100u);
    }
    // Adding CHUNK - 1 before the division rounds the 100 * 1001 = 100100 bytes up to whole
    // chunks.
    EXPECT_EQ(extent_after_first, (100 * line.size() + CHUNK - 1) / CHUNK * CHUNK);
}

TEST(SpoolStore, OneDescriptorForAllSpoolsClosedWithTheLast) {
    const std::size_t before = open_descriptors();
    {
        std::vector<Spool> spools(500);
        for (std::size_t i = 0; i < spools.size(); ++i) spools[i].append("wiersz " + std::to_string(i) + "\n");
        EXPECT_EQ(open_descriptors(), before + 1);
        EXPECT_EQ(read_lines(spools[499]), std::vector<std::string>{"wiersz 499"});
    }
    EXPECT_EQ(open_descriptors(), before);
    Spool again;  // a fresh store, since nobody holds the previous one
    again.append("znowu\n");
    EXPECT_EQ(read_lines(again), std::vector<std::string>{"znowu"});
}

TEST(SpoolStore, FailedAppendLeavesNoPartBehind) {
    testing::TempFolder folder;
    auto store = std::make_shared<SpoolStore>(folder.path());
    Spool spool(store);
    // A file-size limit inside a chunk makes a write fail half-way, as a full disk would.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process; when it is ignored, the write past the limit fails with
    // an error instead.
    auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards.
    small.rlim_cur = CHUNK + CHUNK / 2;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::vector<std::string> written;
    bool failed = false;
    for (int i = 0; i < 100 && !failed; ++i) {
        std::string line = record(0, i);
        try {
            spool.append(line + "\n");
            written.push_back(line);
        } catch (const std::system_error&) {
            failed = true;
        }
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler are restored before the assertion, which returns from the test on failure
    // and would otherwise leave them in force for later tests.
    std::signal(SIGXFSZ, previous_handler);
    ASSERT_TRUE(failed);
    EXPECT_EQ(read_lines(spool), written);
    spool.append("po bledzie\n");
    written.push_back("po bledzie");
    EXPECT_EQ(read_lines(spool), written);
}

TEST(SpoolStore, SpoolsFilledOnSeveralThreadsAtOnce) {
    constexpr int THREADS = 4;
    // The vector has its full size before the threads start, so no element moves under them. Each
    // thread touches only its own spool, and what they share is the store.
    std::vector<Spool> spools(THREADS);
    std::vector<std::thread> workers;
    for (int owner = 0; owner < THREADS; ++owner) {
        workers.emplace_back([&spools, owner] {
            for (int index = 0; index < 300; ++index) spools[owner].append(record(owner, index) + "\n");
        });
    }
    for (auto& worker : workers) worker.join();
    for (int owner = 0; owner < THREADS; ++owner) {
        std::vector<std::string> expected;
        for (int index = 0; index < 300; ++index) expected.push_back(record(owner, index));
        EXPECT_EQ(read_lines(spools[owner]), expected) << owner;
    }
}

TEST(SpoolStore, MovedSpoolKeepsItsRecordsAndGivesThemBackOnce) {
    testing::TempFolder folder;
    auto store = std::make_shared<SpoolStore>(folder.path());
    Spool first(store);
    first.append(std::string(CHUNK * 2, 'z') + "\n");
    Spool second(std::move(first));
    Spool third(store);
    third = std::move(second);
    EXPECT_EQ(read_lines(third), std::vector<std::string>{std::string(CHUNK * 2, 'z')});
    // The record and its line end take 2 * CHUNK + 1 bytes, hence three chunks. Had a moved-from
    // spool handed them back, the next spool would fill one of them and the extent would not grow.
    const std::uint64_t extent = store->extent();
    {
        Spool other(store);
        other.append("x\n");
        EXPECT_EQ(store->extent(), extent + CHUNK);  // nothing of the moved spools was handed back
    }
}

}  // namespace
}  // namespace veltrona::platform
