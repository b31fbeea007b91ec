/*
 * Exercises an input file that is read while its name and contents change on disk. An opened file
 * keeps the size seen at the opening as its end, can be rewound and read again, and reports
 * separately whether its contents changed and whether its name now shows something else. The tests
 * change real files in a temporary folder between readings.
 */
#include "platform/input_file.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>

namespace veltrona::platform {
namespace {

// Three bytes at a time make an 8-byte file take several reads, so the end is tested across calls.
// Zero ends the loop, and the check after it tells the end from a failure.
std::string whole_reading(InputFile& file) {
    std::error_code error;
    file.rewind(error);
    EXPECT_FALSE(error);
    std::string text;
    char buffer[3];
    while (const std::size_t got = file.read(buffer, sizeof buffer, error)) text.append(buffer, got);
    EXPECT_FALSE(error);
    return text;
}

TEST(InputFile, EveryReadingEndsAtTheSizeOfTheOpeningAndChangesShow) {
    testing::TempFolder folder;
    const auto path = folder.write("plik.xml", "<a>1</a>");
    // An hour-old time makes the later append show as a new write time even where timestamps are
    // coarse.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    InputFile file(path);
    ASSERT_TRUE(file.is_open());
    EXPECT_EQ(file.size(), 8u);
    EXPECT_EQ(whole_reading(file), "<a>1</a>");
    EXPECT_FALSE(file.changes().any());
    // Grown at its end: the readings stop where the file ended at the opening.
    std::ofstream(path, std::ios::app) << "<b/>";
    EXPECT_EQ(whole_reading(file), "<a>1</a>");
    EXPECT_TRUE(file.changes().contents);
    EXPECT_TRUE(file.changes().renamed);  // the name shows a file of another size now

    // Another file put under the name: the open one reads on unchanged.
    const auto second = folder.write("plik2.xml", "<a>1</a>");
    InputFile renamed(second);
    // As long as the file it replaces, so size cannot give the exchange away.
    const auto other = folder.write("inny.xml", "<b>2</b>");
    std::filesystem::rename(other, second);
    EXPECT_EQ(whole_reading(renamed), "<a>1</a>");
    EXPECT_FALSE(renamed.changes().contents);
    EXPECT_TRUE(renamed.changes().renamed);
    std::filesystem::remove(second);
    EXPECT_TRUE(renamed.changes().renamed);
}

TEST(InputFile, AnythingButARegularFileIsNotOpened) {
    testing::TempFolder folder;
    const auto pipe = folder.path() / "potok.xml";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const auto& path : {pipe, folder.path(), folder.path() / "brak.xml"}) {
        SCOPED_TRACE(path.string());
        InputFile file(path);
        EXPECT_FALSE(file.is_open());
        // A missing file leaves an error code; a pipe or folder is turned away without one.
        EXPECT_EQ(static_cast<bool>(file.open_error()), path.filename() == "brak.xml");
        EXPECT_FALSE(file.changes().any());
    }
}

}  // namespace
}  // namespace veltrona::platform
