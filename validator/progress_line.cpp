#include "validator/progress_line.h"

#include "platform/text.h"

#include <algorithm>
#include <cstdio>

namespace veltrona::validator {
namespace {

using std::chrono::milliseconds;

// Redrawing more often only makes the terminal flicker.
constexpr milliseconds REDRAW_EVERY{200};
// Before this the rate is mostly the start-up.
constexpr milliseconds RATE_AFTER{1000};

// "120,3": megabytes (10^6 bytes) with one decimal, a comma between.
std::string megabytes(double bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", bytes / 1e6);
    std::string out = text;
    std::replace(out.begin(), out.end(), '.', ',');
    return out;
}

// "ok. 12 s", "ok. 3 min 5 s"
std::string time_left(double seconds) {
    // Rounds once, before splitting into minutes, so 59.6 becomes 60 and shows as "ok. 1 min 0 s",
    // not as 60 seconds.
    const auto whole = static_cast<long long>(seconds + 0.5);
    if (whole < 60) return "ok. " + std::to_string(whole) + " s";
    return "ok. " + std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
}

// Bytes a second so far, once `elapsed` is long enough to tell.
std::optional<double> rate_of(std::uint64_t done, milliseconds elapsed) {
    if (elapsed < RATE_AFTER || done == 0) return std::nullopt;
    return static_cast<double>(done) / (static_cast<double>(elapsed.count()) / 1000.0);
}

}  // namespace

std::optional<std::string> time_left_text(std::uint64_t done, std::uint64_t total, milliseconds elapsed) {
    const auto rate = rate_of(done, elapsed);
    if (!rate) return std::nullopt;
    return "pozostało " + time_left(static_cast<double>(total > done ? total - done : 0) / *rate);
}

std::string progress_text(std::uint64_t done, std::uint64_t total, milliseconds elapsed) {
    const std::uint64_t percent = total == 0 ? 100 : std::min<std::uint64_t>(100, done * 100 / total);
    std::string text = "Sprawdzono " + std::to_string(percent) + "% (" + megabytes(static_cast<double>(done)) + " z " +
                       megabytes(static_cast<double>(total)) + " MB)";
    if (const auto rate = rate_of(done, elapsed))
        text += ", " + megabytes(*rate) + " MB/s, " + *time_left_text(done, total, elapsed);
    return text;
}

ReadTally::ReadTally(std::vector<std::uint64_t> sizes) : sizes_(std::move(sizes)), done_(sizes_.size(), 0) {
    for (std::uint64_t size : sizes_) total_ += size;
}

bool ReadTally::reading(std::size_t index, std::uint64_t position) {
    if (index >= done_.size()) return false;
    position = std::min(position, sizes_[index]);
    if (position <= done_[index]) return false;
    sum_done_ += position - done_[index];
    done_[index] = position;
    return true;
}

ProgressLine::ProgressLine(std::ostream& terminal, std::vector<std::uint64_t> sizes, Clock clock)
    : terminal_(terminal), clock_(std::move(clock)), tally_(std::move(sizes)) {
    started_ = clock_();
}

void ProgressLine::reading(std::size_t index, std::uint64_t position) {
    std::lock_guard lock(mutex_);
    if (finished_ || !tally_.reading(index, position)) return;
    const auto now = clock_();
    if (drawn_at_ && now - *drawn_at_ < REDRAW_EVERY) return;
    drawn_at_ = now;
    const std::string text =
        progress_text(tally_.done(), tally_.total(), std::chrono::duration_cast<milliseconds>(now - started_));
    const std::size_t width = platform::code_point_count(text);
    terminal_ << '\r' << text;
    if (width < shown_width_) terminal_ << std::string(shown_width_ - width, ' ') << '\r' << text;
    terminal_ << std::flush;
    shown_width_ = width;
}

void ProgressLine::wipe() {
    if (shown_width_ == 0) return;
    terminal_ << '\r' << std::string(shown_width_, ' ') << '\r' << std::flush;
    shown_width_ = 0;
    drawn_at_.reset();  // the next reading draws the line at once
}

void ProgressLine::print_above(const std::function<void()>& print) {
    std::lock_guard lock(mutex_);
    wipe();
    // Runs with the mutex held, so `print` must not call this object's locking methods: it would
    // deadlock.
    print();
}

void ProgressLine::finish() {
    std::lock_guard lock(mutex_);
    wipe();
    finished_ = true;
}

}  // namespace veltrona::validator
