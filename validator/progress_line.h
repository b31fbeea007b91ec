#pragma once
// One line on a terminal's error stream that says how far the reading of a run's files is:
// percent of the bytes, the rate and the time left. It is redrawn in place, at most a few
// times a second, and wiped before any other line is printed, so the lines of the results
// stay as they are.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace veltrona::validator {

// The line's text: "Sprawdzono 45% (120,3 z 267,0 MB), 85,2 MB/s, pozostało ok. 2 s". Rate
// and time left only once `elapsed` is long enough to tell them.
std::string progress_text(std::uint64_t done, std::uint64_t total, std::chrono::milliseconds elapsed);

// "pozostało ok. 12 s", "pozostało ok. 3 min 5 s" at the rate so far; nothing while `elapsed`
// is too short to tell the rate, or nothing was read yet.
std::optional<std::string> time_left_text(std::uint64_t done, std::uint64_t total, std::chrono::milliseconds elapsed);

// The bytes read of a run's files, from the threads that read them. A file read a second
// time counts with the furthest its readings reached, so the sum never goes back. Not
// locked: its owner keeps it under its own lock.
class ReadTally {
public:
    explicit ReadTally(std::vector<std::uint64_t> sizes);
    // File `index` is read up to `position`; whether the sum grew.
    bool reading(std::size_t index, std::uint64_t position);
    std::uint64_t done() const { return sum_done_; }
    std::uint64_t total() const { return total_; }
    std::uint64_t done(std::size_t index) const { return done_.at(index); }
    std::uint64_t size(std::size_t index) const { return sizes_.at(index); }
    std::size_t files() const { return sizes_.size(); }

private:
    std::vector<std::uint64_t> sizes_;
    std::vector<std::uint64_t> done_;
    std::uint64_t total_ = 0;
    std::uint64_t sum_done_ = 0;
};

class ProgressLine {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `sizes` are the run's files' sizes, in the run's order.
    ProgressLine(std::ostream& terminal, std::vector<std::uint64_t> sizes,
                 Clock clock = [] { return std::chrono::steady_clock::now(); });

    // Any thread: file `index` is read up to `position`. A file read a second time counts
    // with the furthest its readings reached, so the line never goes back.
    void reading(std::size_t index, std::uint64_t position);

    // Wipes the line, runs `print` (which prints whole lines), and leaves the line to be
    // drawn again by the next reading.
    void print_above(const std::function<void()>& print);

    // Wipes the line for good.
    void finish();

private:
    void wipe();  // with mutex_ held

    std::ostream& terminal_;
    Clock clock_;
    ReadTally tally_;
    std::chrono::steady_clock::time_point started_;
    std::optional<std::chrono::steady_clock::time_point> drawn_at_;
    std::size_t shown_width_ = 0;  // characters on the terminal now
    bool finished_ = false;
    std::mutex mutex_;
};

}  // namespace veltrona::validator
