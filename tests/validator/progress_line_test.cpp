// The progress line of the terminal program: its text, and its drawing over a run whose
// files are read on several threads, some twice.
#include "validator/progress_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace veltrona::validator {
namespace {

using std::chrono::milliseconds;

TEST(ProgressText, PercentSizesRateAndTimeLeftInPolishForm) {
    struct Case {
        std::uint64_t done, total;
        long elapsed_ms;
        const char* expected;
    };
    const Case cases[] = {
        {0, 267'000'000, 0, "Sprawdzono 0% (0,0 z 267,0 MB)"},
        {120'300'000, 267'000'000, 500, "Sprawdzono 45% (120,3 z 267,0 MB)"},  // too early for a rate
        {100'000'000, 300'000'000, 2000, "Sprawdzono 33% (100,0 z 300,0 MB), 50,0 MB/s, pozostało ok. 4 s"},
        {10'000'000, 1'000'000'000, 5000, "Sprawdzono 1% (10,0 z 1000,0 MB), 2,0 MB/s, pozostało ok. 8 min 15 s"},
        {5'000'000, 5'000'000, 3000, "Sprawdzono 100% (5,0 z 5,0 MB), 1,7 MB/s, pozostało ok. 0 s"},
    };
    for (const Case& c : cases) EXPECT_EQ(progress_text(c.done, c.total, milliseconds(c.elapsed_ms)), c.expected);
}

TEST(ProgressLine, RedrawsInPlaceNeverGoesBackAndWipesBeforeOtherLines) {
    std::ostringstream terminal;
    std::chrono::steady_clock::time_point now{};
    ProgressLine line(terminal, {6'000'000, 4'000'000}, [&] { return now; });

    line.reading(0, 3'000'000);
    EXPECT_EQ(terminal.str(), "\rSprawdzono 30% (3,0 z 10,0 MB)");
    now += milliseconds(50);
    line.reading(1, 1'000'000);  // too soon after the last drawing: counted, not drawn
    EXPECT_EQ(terminal.str(), "\rSprawdzono 30% (3,0 z 10,0 MB)");

    terminal.str("");
    line.print_above([&] { terminal << "OK  a.xml\n"; });
    EXPECT_EQ(terminal.str(), "\r" + std::string(30, ' ') + "\rOK  a.xml\n");

    // A second reading of file 0 starts again at its first byte: the line stays where it was.
    terminal.str("");
    now += milliseconds(300);
    line.reading(0, 1'000'000);
    EXPECT_EQ(terminal.str(), "");
    line.reading(1, 4'000'000);
    EXPECT_EQ(terminal.str(), "\rSprawdzono 70% (7,0 z 10,0 MB)");

    terminal.str("");
    line.finish();
    EXPECT_EQ(terminal.str(), "\r" + std::string(30, ' ') + "\r");
    line.reading(0, 6'000'000);
    EXPECT_EQ(terminal.str(), "\r" + std::string(30, ' ') + "\r");
}

}  // namespace
}  // namespace veltrona::validator
