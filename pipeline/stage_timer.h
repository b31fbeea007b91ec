#pragma once
// Opt-in timing of the stages of a run, for measurements: when the environment variable
// VELTRONA_STAGE_TIMES names a file, each timed stage appends one line "stage seconds"
// to it as it ends (also when it ends by an exception). Without the variable nothing is
// measured or written, so results and reports stay exactly the same.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace veltrona::pipeline {

class StageTimer {
public:
    explicit StageTimer(const char* stage) : stage_(stage), path_(std::getenv("VELTRONA_STAGE_TIMES")) {
        if (path_ != nullptr && *path_ == '\0') path_ = nullptr;
        if (path_ != nullptr) start_ = std::chrono::steady_clock::now();
    }
    ~StageTimer() {
        if (path_ == nullptr) return;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        // Opened per line in append mode: lines of one run stay whole and in order, and a
        // file that cannot be opened only loses the measurement.
        if (std::FILE* file = std::fopen(path_, "a")) {
            std::fprintf(file, "%s %.6f\n", stage_, seconds);
            std::fclose(file);
        }
    }
    StageTimer(const StageTimer&) = delete;
    StageTimer& operator=(const StageTimer&) = delete;

private:
    const char* stage_;
    const char* path_;
    std::chrono::steady_clock::time_point start_{};
};

// Runs `work` as one timed stage and returns what it returns.
template <class Work>
decltype(auto) timed_stage(const char* stage, Work&& work) {
    StageTimer timer(stage);
    return std::forward<Work>(work)();
}

}  // namespace veltrona::pipeline
