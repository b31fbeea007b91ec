// The window's progress of a run: the line beside the bar, and the pictures taken from the
// threads that read the files, at most ten a second.
#include "validator/run_progress.h"

#include <gtest/gtest.h>

namespace veltrona::validator {
namespace {

using std::chrono::milliseconds;

TEST(RunFiguresText, TheFileBeingReadOfAllAndTheTimeLeft) {
    struct Case {
        std::size_t done, files;
        std::optional<std::string> left;
        const char* expected;
    };
    const Case cases[] = {
        {0, 5, std::nullopt, "Plik 1 z 5"},
        {1, 5, "pozostało ok. 12 s", "Plik 2 z 5 · pozostało ok. 12 s"},
        {5, 5, "pozostało ok. 0 s", "Plik 5 z 5 · pozostało ok. 0 s"},  // all done: the last one
    };
    for (const Case& c : cases)
        EXPECT_EQ(run_figures_text({.files_done = c.done, .files = c.files, .time_left = c.left}), c.expected);
}

TEST(RunProgress, PicturesOfTheFilesBeingReadAtMostTenASecond) {
    std::chrono::steady_clock::time_point now{};
    RunProgress progress({1000, 3000, 2000}, [&] { return now; });

    auto first = progress.started(0);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->read, 0u);
    EXPECT_EQ(first->size, 1000u);
    EXPECT_EQ(first->files, 3u);
    now += milliseconds(10);
    EXPECT_FALSE(progress.started(1).has_value()) << "a tenth of a second not gone yet";
    now += milliseconds(40);
    EXPECT_FALSE(progress.reading(0, 500).has_value());

    // The files being read together: both files' bytes over both sizes.
    now += milliseconds(100);
    auto both = progress.reading(1, 1500);
    ASSERT_TRUE(both.has_value());
    EXPECT_EQ(both->read, 2000u);
    EXPECT_EQ(both->size, 4000u);
    EXPECT_EQ(both->files_done, 0u);
    EXPECT_FALSE(both->time_left.has_value()) << "too early for a rate";

    // A file handed over leaves the bar and counts as read to its end.
    now += milliseconds(150);
    auto after = progress.finished(0);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->read, 1500u);
    EXPECT_EQ(after->size, 3000u);
    EXPECT_EQ(after->files_done, 1u);

    // A second reading starting again never moves anything back.
    now += milliseconds(200);
    EXPECT_FALSE(progress.reading(1, 100).has_value());
    // 4000 of 6000 bytes in 1.3 s: the last 2000 take about a second more.
    now = std::chrono::steady_clock::time_point{} + milliseconds(1300);
    auto later = progress.reading(1, 3000);
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ(later->read, 3000u);
    EXPECT_EQ(later->time_left, "pozostało ok. 1 s");
}

}  // namespace
}  // namespace veltrona::validator
