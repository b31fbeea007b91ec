#pragma once
// How far the window's run is, gathered from the threads that read its files and handed to
// the window at most ten times a second: the files being read (bytes read of their sizes),
// the files done, and the time left of the whole run.

#include "validator/progress_line.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace veltrona::validator {

// One picture of the run, as the window's progress row shows it.
struct RunFigures {
    std::uint64_t read = 0;  // bytes read of the files being read now
    std::uint64_t size = 0;  // their sizes together
    std::size_t files_done = 0;
    std::size_t files = 0;
    std::optional<std::string> time_left;  // "pozostało ok. 12 s", once the rate is known
};

// "Plik 2 z 5 · pozostało ok. 12 s": the file being read (the first not done yet) of all.
std::string run_figures_text(const RunFigures& figures);

class RunProgress {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `sizes` are the run's files' sizes, in the run's order.
    explicit RunProgress(std::vector<std::uint64_t> sizes,
                         Clock clock = [] { return std::chrono::steady_clock::now(); });

    // Any thread. Each answers with the run's picture when the last one given is at least a
    // tenth of a second old, nothing otherwise.
    std::optional<RunFigures> started(std::size_t index);
    std::optional<RunFigures> reading(std::size_t index, std::uint64_t position);
    std::optional<RunFigures> finished(std::size_t index);

private:
    std::optional<RunFigures> due();  // with mutex_ held
    RunFigures figures();             // with mutex_ held

    Clock clock_;
    ReadTally tally_;
    std::set<std::size_t> reading_;  // files begun and not handed over yet
    std::size_t done_ = 0;
    std::chrono::steady_clock::time_point started_;
    std::optional<std::chrono::steady_clock::time_point> given_at_;
    std::mutex mutex_;
};

}  // namespace veltrona::validator
