// Numbered work on several threads, delivered in number order on the calling thread.
#include "run/ordered_jobs.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace veltrona::run {
namespace {

// Later numbers finish first: each piece waits until every higher number has started or
// all threads are busy, so the delivery order cannot come from the finishing order.
TEST(OrderedJobs, DeliversInNumberOrderOnTheCallingThreadWhateverFinishesFirst) {
    for (int jobs : {1, 2, 4, 9}) {
        constexpr std::size_t COUNT = 24;
        std::atomic<int> running{0}, most_running{0};
        std::vector<std::size_t> delivered;
        std::vector<std::thread::id> delivered_on;
        std::vector<std::thread::id> worked_on(COUNT);
        run_in_order(
            COUNT, jobs,
            [&](std::size_t i) {
                const int now = ++running;
                for (int seen = most_running; now > seen && !most_running.compare_exchange_weak(seen, now);) {
                }
                worked_on[i] = std::this_thread::get_id();
                // The first of each pair takes longer than the second.
                std::this_thread::sleep_for(std::chrono::milliseconds(i % 2 == 0 ? 6 : 1));
                --running;
                return i * 10;
            },
            [&](std::size_t i, std::size_t result) {
                EXPECT_EQ(result, i * 10);
                delivered.push_back(i);
                delivered_on.push_back(std::this_thread::get_id());
            });
        std::vector<std::size_t> expected;
        for (std::size_t i = 0; i < COUNT; ++i) expected.push_back(i);
        EXPECT_EQ(delivered, expected) << jobs << " jobs";
        for (const auto& id : delivered_on) EXPECT_EQ(id, std::this_thread::get_id());
        if (jobs == 1) {
            EXPECT_EQ(most_running, 1);
            for (const auto& id : worked_on) EXPECT_EQ(id, std::this_thread::get_id());
        } else {
            EXPECT_GT(most_running, 1) << jobs << " jobs never ran at once";
            EXPECT_LE(most_running, jobs);
        }
    }
}

TEST(OrderedJobs, AFailureComesInItsTurnAndStopsTheRest) {
    for (int jobs : {1, 3}) {
        std::vector<std::size_t> delivered;
        std::atomic<std::size_t> started{0};
        auto run = [&] {
            run_in_order(
                200, jobs,
                [&](std::size_t i) {
                    ++started;
                    if (i == 5) throw std::runtime_error("piec");
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    return i;
                },
                [&](std::size_t i, std::size_t) { delivered.push_back(i); });
        };
        EXPECT_THROW(
            {
                try {
                    run();
                } catch (const std::runtime_error& error) {
                    EXPECT_STREQ(error.what(), "piec");
                    throw;
                }
            },
            std::runtime_error);
        EXPECT_EQ(delivered, (std::vector<std::size_t>{0, 1, 2, 3, 4})) << jobs << " jobs";
        // The threads stop taking work once the failure is handed over.
        EXPECT_LT(started, 200U) << jobs << " jobs";
    }
}

// The system refuses threads beyond the first few (the address space is limited to what the
// process takes now and room for about four thread stacks): the work is done on the threads
// that could be started, every piece delivered in order, nothing thrown.
TEST(OrderedJobs, ThreadsTheSystemRefusesLeaveTheWorkToThoseStarted) {
    const int outcome = testing::in_child([] {
        std::ifstream statm("/proc/self/statm");
        std::size_t pages = 0;
        statm >> pages;
        const rlim_t in_use = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
        const struct rlimit limit {in_use + (rlim_t{36} << 20), in_use + (rlim_t{36} << 20)};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) return 77;
        std::vector<std::size_t> delivered;
        delivered.reserve(200);
        run_in_order(
            200, 64, [](std::size_t i) { return i; }, [&](std::size_t, std::size_t value) { delivered.push_back(value); });
        for (std::size_t i = 0; i < delivered.size(); ++i)
            if (delivered[i] != i) return 2;
        return delivered.size() == 200 ? 0 : 3;
    });
    ASSERT_NE(outcome, 77) << "cannot limit the address space";
    // 98: run_in_order threw (the refused thread ended the run).
    EXPECT_EQ(outcome, 0);
}

}  // namespace
}  // namespace veltrona::run
