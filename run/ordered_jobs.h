#pragma once
// Runs numbered pieces of work on several threads and hands their results over on the
// calling thread in the order of their numbers, each as soon as it and all before it are
// done: a folder is validated on every core while its results are printed and kept in
// the order of its files.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace veltrona::run {

// The number of threads a run uses when the user names none: one per core.
inline int default_jobs() {
    return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

// Calls work(i) for i in [0, count) on up to `jobs` threads and deliver(i, result) on this
// thread for i = 0, 1, ... in turn. An exception thrown by work(i) is thrown here when i's
// turn comes; the threads then take no new work and are joined before it leaves. When the
// system refuses a thread, the work goes on with the threads already started, or on this
// thread when none could be.
template <class Work, class Deliver>
void run_in_order(std::size_t count, int jobs, Work work, Deliver deliver) {
    using Result = decltype(work(std::size_t{}));
    struct Slot {
        std::optional<Result> result;
        std::exception_ptr failure;
        bool done = false;
    };
    std::vector<Slot> slots(count);
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};

    auto worker = [&] {
        for (std::size_t i; !stop && (i = next++) < count;) {
            Slot slot;
            try {
                slot.result.emplace(work(i));
            } catch (...) {
                slot.failure = std::current_exception();
            }
            slot.done = true;
            {
                std::lock_guard lock(mutex);
                slots[i] = std::move(slot);
            }
            finished.notify_all();
        }
    };
    const auto threads = static_cast<std::size_t>(std::max(1, jobs));
    if (threads == 1 || count <= 1) {
        for (std::size_t i = 0; i < count; ++i) deliver(i, work(i));
        return;
    }
    std::vector<std::jthread> pool;
    // Stops and joins the threads whichever way this function is left.
    struct Stopper {
        std::atomic<bool>& stop;
        std::vector<std::jthread>& pool;
        ~Stopper() {
            stop = true;
            pool.clear();
        }
    } stopper{stop, pool};
    for (std::size_t t = 0; t < std::min(threads, count); ++t) {
        try {
            pool.emplace_back(worker);
        } catch (const std::system_error&) {
            break;  // no more threads (a limit on processes or on memory): those started serve
        }
    }
    if (pool.empty()) {
        for (std::size_t i = 0; i < count; ++i) deliver(i, work(i));
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        Slot slot;
        {
            std::unique_lock lock(mutex);
            finished.wait(lock, [&] { return slots[i].done; });
            slot = std::move(slots[i]);
        }
        if (slot.failure) std::rethrow_exception(slot.failure);
        deliver(i, std::move(*slot.result));
    }
}

}  // namespace veltrona::run
