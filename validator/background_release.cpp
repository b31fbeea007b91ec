/*
 * Passes shared results to a worker thread, which swaps out the whole pending list under the mutex
 * and then drops its references, until the destructor requests a stop and joins it.
 */
#include "validator/background_release.h"

namespace veltrona::validator {

BackgroundRelease::BackgroundRelease() : worker_([this](std::stop_token stop) { work(stop); }) {}

BackgroundRelease::~BackgroundRelease() {
    worker_.request_stop();
    wake_.notify_all();
    worker_.join();
}

void BackgroundRelease::release(Results results) {
    if (results.empty()) return;
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(results));
    }
    wake_.notify_one();
}

void BackgroundRelease::work(const std::stop_token& stop) {
    while (true) {
        std::vector<Results> batch;
        {
            std::unique_lock lock(mutex_);
            // After a stop request the wait returns whether anything is pending, so the thread
            // ends only once the list is empty.
            if (!wake_.wait(lock, stop, [this] { return !pending_.empty(); })) return;
            batch.swap(pending_);
        }
        // The references go here, outside the lock, so posting never waits for the disk.
        batch.clear();
    }
}

}  // namespace veltrona::validator
