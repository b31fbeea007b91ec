// The run of a set of files both front ends use: files at once on several threads, results in
// the files' order, a stop between files or within a file's reading, and the checks across
// files at the end.
#include "run/file_run.h"
#include "schema_setup/schema.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace veltrona::run {
namespace {

using testing::TempFolder;

std::string series_part(int part) {
    return testing::read_text(testing::source_path("tests/data/seria/rok_2024_0" + std::to_string(part) + ".xml"));
}

TEST(FileRun, ValidatesFilesAtOnceAndHandsTheResultsOverInTheirOrder) {
    TempFolder folder;
    FileRunPlan plan;
    for (int part : {3, 1, 2}) plan.files.push_back(folder.write("okres_" + std::to_string(part) + ".xml", series_part(part)));
    plan.jobs = 2;
    // One compiled official schema for the threads.
    plan.schema_path = testing::official_schema();
    const platform::CompiledSchema schema = schema_setup::compile_schema(*plan.schema_path);
    plan.schema = &schema;
    // Each file waits, when it starts, until another one has started too: with one file at a
    // time the wait runs out and says so.
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    bool alone = false;
    std::vector<std::string> finished;
    FileRunObserver observer;
    observer.started = [&](std::size_t) {
        std::unique_lock lock(mutex);
        ++started;
        changed.notify_all();
        if (!changed.wait_for(lock, std::chrono::seconds(20), [&] { return started >= 2; })) alone = true;
    };
    observer.finished = [&](std::size_t i, model::FileResult result) {
        EXPECT_EQ(result.filename, plan.files[i].string());
        EXPECT_EQ(result.xsd_valid, true) << result.filename;
        finished.push_back(plan.files[i].filename().string());
    };
    const auto compared = run_files(plan, observer);
    EXPECT_FALSE(alone) << "the files were validated one at a time";
    EXPECT_EQ(finished, (std::vector<std::string>{"okres_3.xml", "okres_1.xml", "okres_2.xml"}));
    ASSERT_EQ(compared.size(), 1u);  // the three periods are one year
    EXPECT_TRUE(compared.front().series.has_value());
    EXPECT_EQ(compared.front().status(), model::Status::ok);
}

TEST(FileRun, AStopEndsTheRunBeforeTheNextFile) {
    TempFolder folder;
    FileRunPlan plan;
    for (int i = 0; i < 4; ++i) plan.files.push_back(folder.write("plik_" + std::to_string(i) + ".xml", series_part(1)));
    plan.jobs = 1;
    std::stop_source stop;
    std::set<std::size_t> begun;
    FileRunObserver observer;
    observer.started = [&](std::size_t i) { begun.insert(i); };
    observer.finished = [&](std::size_t i, model::FileResult) {
        if (i == 1) stop.request_stop();
    };
    EXPECT_THROW(run_files(plan, observer, stop.get_token()), RunStopped);
    EXPECT_EQ(begun, (std::set<std::size_t>{0, 1}));
}

// The valid example with `count` more contractors: a file of many blocks.
std::string with_contractors(int count) {
    std::string text = testing::valid_sample();
    const std::string anchor = "  <tns:Kontrahent>";
    std::string extra;
    for (int i = 0; i < count; ++i)
        extra += "  <tns:Kontrahent>\n    <tns:T_1>X" + std::to_string(i) +
                 "</tns:T_1>\n    <tns:T_2>PL</tns:T_2>\n    <tns:T_3>9512047831</tns:T_3>\n  </tns:Kontrahent>\n";
    return testing::replace_once(text, anchor, extra + anchor);
}

// A stop asked for after the first block of a large file: the reading ends there instead of
// at the file's end, and no file read in part is handed over as a result.
TEST(FileRun, AStopEndsTheReadingOfAFileAtItsNextBlock) {
    TempFolder folder;
    const std::string text = with_contractors(100000);
    struct Case {
        const char* name;
        int files;
        int jobs;
    };
    for (const Case& run : {Case{"one file", 1, 1}, Case{"two files at once", 2, 2}}) {
        SCOPED_TRACE(run.name);
        FileRunPlan plan;
        for (int i = 0; i < run.files; ++i)
            plan.files.push_back(folder.write(std::string(run.name) + std::to_string(i) + ".xml", text));
        plan.jobs = run.jobs;
        std::stop_source stop;
        std::atomic<std::uint64_t> furthest{0};
        std::atomic<int> handed_over{0};
        FileRunObserver observer;
        observer.reading = [&](std::size_t, std::uint64_t position) {
            std::uint64_t seen = furthest;
            while (position > seen && !furthest.compare_exchange_weak(seen, position)) {
            }
            stop.request_stop();
        };
        observer.finished = [&](std::size_t, model::FileResult) { ++handed_over; };
        EXPECT_THROW(run_files(plan, observer, stop.get_token()), RunStopped);
        EXPECT_EQ(handed_over, 0) << "a file read in part was handed over";
        EXPECT_GT(furthest.load(), 0u);
        EXPECT_LT(furthest.load(), text.size() / 10) << "the reading went on after the stop";
    }
}

}  // namespace
}  // namespace veltrona::run
