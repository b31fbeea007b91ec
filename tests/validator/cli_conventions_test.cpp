// The conventions of a Unix terminal program, tried on the real binary: standard input as
// a file, the version, no report when none is wanted, no network, the catalogue of codes.
#include "model/result.h"
#include "platform/sha256_stream.h"
#include "support/files.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>

namespace veltrona {
namespace {

namespace fs = std::filesystem;

// Runs the built program once per table row and compares its exit status, output and files left
// behind with what a script would rely on. Each row names its arguments, whether the sample is
// piped in, the expected status and a function that inspects the outcome. The sample and schema
// are shared by the rows, but each run gets its own working folder, with LOCALAPPDATA pointing
// inside it, so the user's real data is not used and one run cannot affect the next.
TEST(TerminalConventions, EachOptionDoesWhatScriptsExpect) {
    // Holds the shared input and must live until the loop ends, because the rows keep its path as
    // text.
    testing::TempFolder folder;
    const std::string sample = testing::valid_sample();
    const fs::path valid = folder.write("poprawny.xml", sample);
    const std::string schema = testing::official_schema().string();

    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool sample_on_standard_input;
        int status;
        // Receives the working folder as well as the output, since some rows are about files that
        // must or must not exist after the run.
        std::function<void(const testing::ProcessOutcome&, const fs::path& work)> check;
    };
    const Case cases[] = {
        {"version", {"--version"}, false, 0,
         [](const testing::ProcessOutcome& run, const fs::path&) {
             EXPECT_TRUE(std::regex_search(run.out, std::regex("^veltrona [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << run.out;
             EXPECT_NE(run.out.find("Wbudowany schemat: JPK_KR_PD(1), XSD v1-1\n"), std::string::npos) << run.out;
             EXPECT_TRUE(std::regex_search(run.out, std::regex("SHA-256 wbudowanego zestawu: [0-9a-f]{64}\n")));
         }},
        {"catalogue of codes", {"--list-codes"}, false, 0,
         [](const testing::ProcessOutcome& run, const fs::path&) {
             // The whole of standard output is parsed as one document, so a stray line of text
             // around the catalogue would break this.
             const model::Json codes = model::Json::parse(run.out);
             ASSERT_TRUE(codes.is_array());
             // A lower bound, not an exact count, so that new codes can be added without touching
             // the test.
             EXPECT_GT(codes.size(), 80u);
             // Without this flag the checks on the known code would be skipped silently if the
             // code vanished from the catalogue.
             bool found = false;
             for (const auto& row : codes) {
                 EXPECT_EQ(row.size(), 4u) << row.dump();
                 EXPECT_FALSE(row["explanation"].get<std::string>().empty()) << row.dump();
                 if (row["code"] == "NIEZGODNE_Z_XSD") {
                     found = true;
                     EXPECT_EQ(row["level"], "error");
                     EXPECT_EQ(row["category"], "XSD");
                 }
             }
             EXPECT_TRUE(found);
         }},
        {"no report", {"--xml", valid.string(), "--xsd", schema, "--no-report"}, false, 0,
         [](const testing::ProcessOutcome& run, const fs::path& work) {
             EXPECT_EQ(run.out.find("Raport HTML"), std::string::npos) << run.out;
             // The default report folder must not be created either, not even empty.
             EXPECT_FALSE(fs::exists(work / "raporty_JPK_KR_PD"));
         }},
        {"no report unless --out names it",
         {"--xml", valid.string(), "--xsd", schema, "--no-report", "--out", "raport.html"}, false, 0,
         [](const testing::ProcessOutcome& run, const fs::path& work) {
             EXPECT_NE(run.out.find("Raport HTML"), std::string::npos) << run.out;
             // An explicit --out wins over --no-report. The name is relative and has to land in
             // the working folder.
             EXPECT_TRUE(fs::exists(work / "raport.html"));
         }},
        {"document from standard input", {"--xml", "-", "--xsd", schema, "--no-report", "--json", "-"}, true, 0,
         [&sample](const testing::ProcessOutcome& run, const fs::path&) {
             // "--json -" shares standard output with the usual messages, so parsing succeeds only
             // if those are kept out of it.
             const model::Json result = model::Json::parse(run.out);
             ASSERT_EQ(result["files"].size(), 1u);
             const model::Json& file = result["files"][0];
             EXPECT_EQ(file["path"], "-");
             EXPECT_EQ(file["status_id"], "ok");
             // Size and hash must be those of the piped bytes, which shows that the document was
             // taken in without any conversion.
             EXPECT_EQ(file["size_bytes"], sample.size());
             EXPECT_EQ(file["sha256"], platform::sha256_hex(sample));
             // Scripts read this number to know the layout of the result, so a new value here is a
             // change they will notice.
             EXPECT_EQ(result["format_version"], 2);
             // The schema counts as given because this row passes --xsd.
             EXPECT_EQ(result["schema"]["origin"], "given");
         }},
        {"standard input among named files", {"--xml", valid.string(), "-", "--xsd", schema, "--no-report"}, true, 0,
         [](const testing::ProcessOutcome& run, const fs::path&) {
             // One line per file, in the order given; the copy of standard input is gone.
             EXPECT_TRUE(std::regex_search(run.out, std::regex("poprawny\\.xml[^\n]*\n[^\n]*- "))) << run.out;
             EXPECT_EQ(run.out.find("standardowe_wejscie"), std::string::npos) << run.out;
         }},
        {"offline with an empty per-user folder", {"--xml", valid.string(), "--offline", "--no-report"}, false, 0,
         [](const testing::ProcessOutcome& run, const fs::path& work) {
             // Unlike the other validating rows, this one names no schema, so the program has to
             // find one by itself without the network.
             EXPECT_NE(run.out.find("Bez sieci: w folderze użytkownika nie ma schematu"), std::string::npos) << run.out;
             // The per-user folder did not exist before this run, so the schema file in it was put
             // there by the program.
             EXPECT_TRUE(fs::exists(work / "appdata" / "Veltrona_Dane" / "xsd_v1-1" / "main.xsd"));
         }},
        {"offline with a download", {"--download-xsd", "--offline"}, false, 2,
         [](const testing::ProcessOutcome& run, const fs::path& work) {
             EXPECT_TRUE(run.err.starts_with("Nie łącz --offline z --download-xsd")) << run.err;
             // The contradiction is refused before the per-user folder is touched.
             EXPECT_FALSE(fs::exists(work / "appdata"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row; the checks that a file or folder is absent mean something only
        // in a folder that started empty.
        testing::TempFolder work;
        const auto run = testing::run_process(VELTRONA_BINARY, c.arguments, work.path().string(),
                                              {{"LOCALAPPDATA", (work.path() / "appdata").string()}},
                                              c.sample_on_standard_input ? valid.string() : std::string());
        EXPECT_EQ(run.status, c.status) << run.err;
        // Runs even when the status was wrong, so one run reports all its differences.
        c.check(run, work.path());
    }
}

}  // namespace
}  // namespace veltrona
