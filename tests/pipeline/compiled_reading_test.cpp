// The streamed reading validated by the compiled validator: taken only for the official set,
// and giving exactly the result of the reading validated by libxml2 alone.

#include "outputs/json_result.h"
#include "pipeline/pipeline.h"
#include "schema_setup/schema.h"
#include "schema_setup/schema_bundle.h"
#include "support/files.h"
#include "support/hostile_inputs_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veltrona::pipeline {
namespace {

namespace fs = std::filesystem;

const platform::CompiledSchema& official_compiled() {
    static const platform::CompiledSchema schema = schema_setup::compile_schema(testing::official_schema());
    return schema;
}

// The same compiled schema, marked as not the official set: every reading goes to libxml2.
platform::CompiledSchema libxml2_only() {
    platform::CompiledSchema schema = official_compiled();
    schema.mark_official_set(false);
    return schema;
}

// The whole result as the JSON output writes it: every figure, finding, line and path.
std::string json_of(const model::FileResult& result) {
    outputs::RunDescription run{.started = std::chrono::system_clock::time_point{},
                       .schema = testing::official_schema(),
                       .schema_sha256 = result.schema_sha256};
    std::string text;
    outputs::write_json_result({std::cref(result)}, run, [&](std::string_view piece) { text += piece; });
    return text;
}

// The stages a validation ran, read from the stage times it wrote (pipeline/stage_timer.h).
class StageLog {
public:
    StageLog() : path_(folder_.path() / "stages.txt") { ::setenv("VELTRONA_STAGE_TIMES", path_.c_str(), 1); }
    ~StageLog() { ::unsetenv("VELTRONA_STAGE_TIMES"); }

    // How many times each reading stage ran since the last call.
    std::map<std::string, int> readings() {
        std::map<std::string, int> counts;
        std::ifstream in(path_);
        for (std::string stage, seconds; in >> stage >> seconds;) {
            if (stage == "compiled" || stage == "stream") ++counts[stage];
        }
        in.close();
        fs::remove(path_);
        return counts;
    }

private:
    testing::TempFolder folder_;
    fs::path path_;
};

std::vector<fs::path> fixtures() {
    std::vector<fs::path> paths;
    for (const char* folder : {"examples", "tests/data/xml", "tests/data/seria"}) {
        for (const auto& entry : fs::directory_iterator(testing::source_path(folder))) {
            if (entry.path().extension() == ".xml") paths.push_back(entry.path());
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

int schema_findings(const model::FileResult& result) {
    int count = 0;
    for (const auto& issue : result.issues) count += issue.code == "NIEZGODNE_Z_XSD";
    return count;
}

TEST(CompiledReading, GivesTheResultOfTheLibxml2ReadingForEveryFixture) {
    const platform::CompiledSchema libxml2 = libxml2_only();
    int valid = 0, invalid = 0;
    for (const fs::path& path : fixtures()) {
        SCOPED_TRACE(path.string());
        const model::FileResult compiled = validate_file(path, testing::official_schema(), &official_compiled());
        const model::FileResult judged_by_libxml2 = validate_file(path, testing::official_schema(), &libxml2);
        EXPECT_EQ(compiled.xsd_valid, judged_by_libxml2.xsd_valid);
        EXPECT_EQ(json_of(compiled), json_of(judged_by_libxml2));
        (compiled.xsd_valid == true ? valid : invalid) += 1;
    }
    // Both kinds were compared: the example with errors and valid files, generated ones among them.
    EXPECT_GE(valid, 6);
    EXPECT_GE(invalid, 1);
}

TEST(CompiledReading, InvalidDocumentKeepsLibxml2sMessagesLinesAndPaths) {
    const fs::path path = testing::source_path("examples/przyklad_z_bledami.xml");
    const platform::CompiledSchema libxml2 = libxml2_only();
    const model::FileResult compiled = validate_file(path, testing::official_schema(), &official_compiled());
    const model::FileResult judged_by_libxml2 = validate_file(path, testing::official_schema(), &libxml2);
    ASSERT_GT(schema_findings(judged_by_libxml2), 0);
    ASSERT_EQ(compiled.issues.size(), judged_by_libxml2.issues.size());
    for (std::size_t i = 0; i < compiled.issues.size(); ++i) {
        EXPECT_EQ(compiled.issues[i].message, judged_by_libxml2.issues[i].message);
        EXPECT_EQ(compiled.issues[i].line, judged_by_libxml2.issues[i].line);
        EXPECT_EQ(compiled.issues[i].path, judged_by_libxml2.issues[i].path);
        EXPECT_TRUE(compiled.issues[i] == judged_by_libxml2.issues[i]) << "finding " << i;
    }
    EXPECT_EQ(compiled.xsd_valid, std::optional<bool>(false));
}

// Which validator read the file: the compiled one alone for a valid document of the official
// set, the compiled one and then libxml2 for an invalid one, libxml2 alone for any other schema.
TEST(CompiledReading, IsTakenOnlyForTheOfficialSet) {
    testing::TempFolder folder;
    // A copy of the shipped set with one byte of the main file changed (an extra space in its
    // first comment-free place: the XML declaration), still the same schema for libxml2.
    const fs::path shipped = testing::official_schema().parent_path();
    const fs::path edited = folder.path() / "edited";
    fs::create_directories(edited);
    for (const auto& entry : fs::directory_iterator(shipped)) fs::copy_file(entry.path(), edited / entry.path().filename());
    const fs::path edited_main = edited / testing::official_schema().filename();
    testing::write_text(edited_main, testing::replace_once(testing::read_text(edited_main), "<?xml version=\"1.0\"", "<?xml  version=\"1.0\""));
    // The set as installed into a per-user cache from the shipped Ministry files.
    const fs::path installed =
        schema_setup::install_bundled_schema(folder.path() / "cache" / "main.xsd", testing::source_path("schemas/jpk_kr_pd_1-1"));

    EXPECT_TRUE(official_compiled().official_set());
    EXPECT_FALSE(schema_setup::compile_schema(edited_main).official_set());
    EXPECT_TRUE(schema_setup::compile_schema(installed).official_set());

    const fs::path valid = testing::source_path("examples/przyklad_poprawny.xml");
    const fs::path invalid = testing::source_path("examples/przyklad_z_bledami.xml");
    using Counts = std::map<std::string, int>;
    StageLog log;
    validate_file(valid, testing::official_schema(), &official_compiled());
    EXPECT_EQ(log.readings(), (Counts{{"compiled", 1}}));
    validate_file(invalid, testing::official_schema(), &official_compiled());
    EXPECT_EQ(log.readings(), (Counts{{"compiled", 1}, {"stream", 1}}));
    validate_file(valid, installed);
    EXPECT_EQ(log.readings(), (Counts{{"compiled", 1}}));
    validate_file(valid, edited_main);
    const Counts edited_readings = log.readings();
    EXPECT_EQ(edited_readings, (Counts{{"stream", 1}}));
    validate_file(valid, std::nullopt);
    EXPECT_EQ(log.readings(), (Counts{{"stream", 1}}));

    const std::string seen = "edited set: " + std::to_string(edited_readings.count("compiled") ? edited_readings.at("compiled") : 0) +
                             " compiled, " + std::to_string(edited_readings.count("stream") ? edited_readings.at("stream") : 0) +
                             " libxml2 reading(s)";
    EXPECT_EQ(testing::documented_outcome("SCHEMA-SET-ONE-BYTE-CHANGED"), seen) << "outcome: " << seen;
}

// A document the compiled validator rejects early is not read to its end before libxml2 reads
// it for the messages: the first reading stops at the rejection. The example's first account
// gets an amount with a decimal comma, and a long comment before the root's end makes the
// file many blocks long.
TEST(CompiledReading, RejectionEndsTheCompiledReadingAtOnce) {
    testing::TempFolder folder;
    const fs::path path = folder.path() / "early_error.xml";
    std::string text = testing::read_text(testing::source_path("examples/przyklad_poprawny.xml"));
    text = testing::replace_once(text, "<tns:S_4>50000.00</tns:S_4>", "<tns:S_4>50000,00</tns:S_4>");
    const std::size_t root_end = text.rfind("</tns:JPK>");
    ASSERT_NE(root_end, std::string::npos);
    text.insert(root_end, "<!--" + std::string(1 << 20, 'x') + "-->\n");
    testing::write_text(path, text);

    // Each reading reports its own growing position from zero, so one not beyond the last
    // starts the next reading (the readings of the file, then that of the excerpts).
    std::vector<std::uint64_t> furthest{0};
    const auto note = [&](std::uint64_t position) {
        if (position <= furthest.back()) furthest.push_back(0);
        furthest.back() = position;
    };
    StageLog log;
    const model::FileResult result =
        validate_file(path, testing::official_schema(), &official_compiled(), nullptr, nullptr, nullptr, {}, note);
    EXPECT_EQ(log.readings(), (std::map<std::string, int>{{"compiled", 1}, {"stream", 1}}));
    ASSERT_GE(furthest.size(), 2u);
    EXPECT_LT(furthest[0], text.size() / 4);
    EXPECT_EQ(furthest[1], text.size());
    EXPECT_EQ(result.xsd_valid, std::optional<bool>(false));
    EXPECT_EQ(schema_findings(result), 1);
}

}  // namespace
}  // namespace veltrona::pipeline
