#include "validator/run_progress.h"

#include <algorithm>

namespace veltrona::validator {
namespace {

// More often than this the window only redraws what nobody can read.
constexpr std::chrono::milliseconds GIVE_EVERY{100};

}  // namespace

std::string run_figures_text(const RunFigures& figures) {
    const std::size_t current = std::min(figures.files_done + 1, figures.files);
    std::string text = "Plik " + std::to_string(current) + " z " + std::to_string(figures.files);
    if (figures.time_left) text += " · " + *figures.time_left;
    return text;
}

RunProgress::RunProgress(std::vector<std::uint64_t> sizes, Clock clock)
    : clock_(std::move(clock)), tally_(std::move(sizes)) {
    started_ = clock_();
}

std::optional<RunFigures> RunProgress::started(std::size_t index) {
    std::lock_guard lock(mutex_);
    reading_.insert(index);
    return due();
}

std::optional<RunFigures> RunProgress::reading(std::size_t index, std::uint64_t position) {
    std::lock_guard lock(mutex_);
    if (!tally_.reading(index, position)) return std::nullopt;
    return due();
}

std::optional<RunFigures> RunProgress::finished(std::size_t index) {
    std::lock_guard lock(mutex_);
    // A file handed over was read to its end, whatever its readings reported.
    tally_.reading(index, tally_.size(index));
    reading_.erase(index);
    ++done_;
    return due();
}

std::optional<RunFigures> RunProgress::due() {
    const auto now = clock_();
    if (given_at_ && now - *given_at_ < GIVE_EVERY) return std::nullopt;
    given_at_ = now;
    return figures();
}

RunFigures RunProgress::figures() {
    RunFigures out{.files_done = done_, .files = tally_.files()};
    for (std::size_t index : reading_) {
        out.read += tally_.done(index);
        out.size += tally_.size(index);
    }
    out.time_left = time_left_text(tally_.done(), tally_.total(),
                                   std::chrono::duration_cast<std::chrono::milliseconds>(clock_() - started_));
    return out;
}

}  // namespace veltrona::validator
