#pragma once
// Drops finished results on a thread of its own. A large run keeps its findings in spools
// whose release gives disk space back chunk by chunk; done on the window thread, that
// froze the window for as long as the disk took.

#include "model/result.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace veltrona::validator {

class BackgroundRelease {
public:
    using Results = std::vector<std::shared_ptr<const model::FileResult>>;

    BackgroundRelease();
    // Stops after the batch in hand; batches still waiting are dropped by the caller's thread.
    ~BackgroundRelease();
    BackgroundRelease(const BackgroundRelease&) = delete;
    BackgroundRelease& operator=(const BackgroundRelease&) = delete;

    // Takes the caller's references; the last reference of each result goes on the worker.
    void release(Results results);

private:
    void work(const std::stop_token& stop);

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::vector<Results> pending_;
    std::jthread worker_;  // last: it starts after, and stops before, the members it uses
};

}  // namespace veltrona::validator
