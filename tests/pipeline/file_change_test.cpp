// A file changed while it is being checked: replaced under its name, rewritten in place,
// or turned into a pipe between the two readings of a document out of order. The pipeline
// reads every pass through the one descriptor it opened, so nothing can mix two files or
// wait on a pipe, and the change itself makes the result an error.
#include "pipeline/pipeline.h"
#include "schema_setup/schema.h"
#include "support/files.h"
#include "support/hostile_inputs_table.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace veltrona::pipeline {
namespace {

// The sample with mistakes, its header moved to the end: read twice, with findings on many lines.
std::string first_file() {
    std::string text = testing::example_text("przyklad_z_bledami.xml");
    const auto from = text.find("  <tns:Naglowek>");
    const std::string end_tag = "</tns:Naglowek>\n";
    const auto to = text.find(end_tag) + end_tag.size();
    const std::string header = text.substr(from, to - from);
    text.erase(from, to - from);
    return testing::replace_once(text, "</tns:JPK>", header + "</tns:JPK>");
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

const platform::CompiledSchema& schema() {
    static const platform::CompiledSchema compiled = schema_setup::compile_schema(testing::official_schema());
    return compiled;
}

struct Change {
    std::string name;
    std::function<void(const std::filesystem::path&)> apply;  // between the first and the second reading
};

std::vector<Change> changes() {
    const std::string second = testing::valid_sample();
    return {
        {"unchanged", [](const std::filesystem::path&) {}},
        {"renamed over by another file",
         [second](const std::filesystem::path& path) {
             const auto other = path.parent_path() / "inny.xml";
             testing::write_text(other, second);
             std::filesystem::rename(other, path);
         }},
        {"rewritten in place with another file", [second](const std::filesystem::path& path) { testing::write_text(path, second); }},
        {"one byte rewritten in place, same size",
         [](const std::filesystem::path& path) {
             std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(200);
             file.put('#');
         }},
        {"replaced by a pipe",
         [](const std::filesystem::path& path) {
             std::filesystem::remove(path);
             ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
         }},
    };
}

TEST(FileChangedDuringCheck, IsAnErrorAndNoLineOfAnotherFileIsShown) {
    const std::string first = first_file();
    const std::vector<std::string> first_lines = lines_of(first);
    std::string seen;
    for (const Change& change : changes()) {
        SCOPED_TRACE(change.name);
        testing::TempFolder folder;
        const auto path = folder.write("ksiegi.xml", first);
        // A time of last change well before the run, so that a rewrite within the same tick
        // of the file system's clock still shows.
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        int readings = 0;
        const model::FileResult result = validate_file(path, testing::official_schema(), &schema(), nullptr, &readings, nullptr,
                                                       [&](int made) {
                                                    if (made == 1) change.apply(path);
                                                });
        int changed_findings = 0;
        for (const auto& issue : result.issues) changed_findings += issue.code == "PLIK_ZMIENIONY";
        long lines_shown = 0, lines_of_first = 0;
        for (const auto& [place, excerpt] : result.excerpts) {
            for (const auto& line : excerpt.lines) {
                ++lines_shown;
                const auto index = static_cast<std::size_t>(line.number - 1);
                lines_of_first += index < first_lines.size() && line.piece.text == first_lines[index];
            }
        }
        const bool changed = change.name != "unchanged";
        EXPECT_EQ(changed_findings, changed ? 1 : 0);
        if (changed) {
            EXPECT_EQ(result.status(), model::Status::error);
        }
        EXPECT_EQ(readings, 2);
        EXPECT_EQ(result.size_bytes, first.size());
        EXPECT_EQ(lines_shown, lines_of_first) << "a line shown that is not the first file's";
        seen += (seen.empty() ? "" : "; ") + change.name + ": " + model::status_text(result.status()) +
                ", PLIK_ZMIENIONY ×" + std::to_string(changed_findings) + ", lines shown " +
                std::to_string(lines_shown) + " (of the first file " + std::to_string(lines_of_first) + ")";
    }
    EXPECT_EQ(testing::documented_outcome("FILE-CHANGED-DURING-CHECK"), seen) << "outcome: " << seen;
}

}  // namespace
}  // namespace veltrona::pipeline
