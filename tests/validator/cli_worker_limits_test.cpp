// The terminal program asked for far more workers than the limits on open files or on its
// address space allow: it takes the workers the limits leave room for, and every valid file
// stays valid.
#include "support/files.h"
#include "support/hostile_inputs_table.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrona {
namespace {

namespace fs = std::filesystem;

constexpr int FILES = 600;

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

TEST(WorkerLimits, ManyWorkersAskedForUnderLowLimitsLeaveValidFilesValid) {
    testing::TempFolder folder;
    const fs::path inputs = folder.path() / "pliki";
    fs::create_directories(inputs);
    const std::string sample = testing::valid_sample();
    for (int file = 1; file <= FILES; ++file) testing::write_text(inputs / ("ksiega_" + std::to_string(file) + ".xml"), sample);

    struct Case {
        const char* limit;  // the shell's ulimit option and value
        const char* jobs;
    };
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer reserves terabytes of address space for its shadow memory, so no program
    // of that build starts under a limit on the address space: only the descriptor case runs.
    const std::vector<Case> cases = {{"-n 256", "256"}};
#else
    const std::vector<Case> cases = {{"-n 256", "256"}, {"-v 1500000", "128"}};
#endif
    std::string seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        const fs::path report = folder.path() / "raport.html";
        auto outcome = testing::run_process(
            "/bin/sh",
            {"-c", std::string("ulimit ") + c.limit + " && exec \"$0\" \"$@\"", VELTRONA_BINARY, "--folder",
             inputs.string(), "--xsd", testing::official_schema().string(), "--jobs", c.jobs, "--out", report.string(),
             "--show-issues", "0"},
            folder.path().string(), {{"LOCALAPPDATA", (folder.path() / "appdata").string()}});
        const std::size_t valid = occurrences(outcome.out, "OK            ksiega_");
        EXPECT_EQ(outcome.status, 0) << outcome.err.substr(0, 2000) << outcome.out.substr(0, 2000);
        EXPECT_EQ(valid, static_cast<std::size_t>(FILES)) << outcome.out.substr(0, 2000);
        EXPECT_EQ(outcome.err, "");
        seen += std::string(seen.empty() ? "" : "; ") + "`--jobs " + c.jobs + "` under `ulimit " + c.limit +
                "`: exit status " + std::to_string(outcome.status) + ", " + std::to_string(valid) + " of " +
                std::to_string(FILES) + " valid files OK, error stream " + (outcome.err.empty() ? "empty" : "not empty");
    }
    const std::string documented = testing::documented_outcome("CLI-WORKERS-OVER-LIMITS").value_or("");
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(documented.starts_with(seen)) << "outcome: " << seen;
#else
    EXPECT_EQ(documented, seen) << "outcome: " << seen;
#endif
}

}  // namespace
}  // namespace veltrona
