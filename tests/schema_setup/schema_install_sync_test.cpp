// The schema installation makes every new file durable before the folder swap, watched with
// strace on a real process: after a power cut the cache holds the old set or the complete
// new one, never names of files whose bytes were not yet written.
#include "support/files.h"
#include "support/hostile_inputs_table.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

namespace veltrona::schema_setup {
namespace {

namespace fs = std::filesystem;

std::set<std::string> files_below(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) files.insert(entry.path().lexically_relative(root).generic_string());
    }
    return files;
}

TEST(SchemaInstallDurability, EveryFileIsSyncedBeforeTheSwapAndTheFolderAfter) {
    testing::TempFolder folder;
    const fs::path cache = folder.path() / "Veltrona_Dane" / "xsd_v1-1";
    const fs::path log = folder.path() / "strace.log";
    // Two installations: the second one swaps a new set with the existing cache.
    for (int generation : {0, 1}) {
        auto outcome = testing::run_process(
            "/usr/bin/strace", {"-f", "-y", "-qq", "-e", "trace=fsync,rename,renameat,renameat2", "-o", log.string(),
                                VELTRONA_ATOMIC_WRITES_PROBE, "schema", (cache / "main.xsd").string(),
                                std::to_string(generation), "--once"},
            // The leak checker cannot work in a traced process and would end it.
            {}, {{"ASAN_OPTIONS", "detect_leaks=0"}});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
    }

    // The trace of the second installation: fsync calls name their file through -y. The new
    // set is copied to a folder "{cache}-nowy-{random}" of its own.
    const std::string fresh_prefix = cache.string() + "-nowy-";
    std::set<std::string> synced_before_swap;
    bool swapped = false, parent_synced_after = false;
    std::istringstream lines(testing::read_text(log));
    for (std::string line; std::getline(lines, line);) {
        if (line.find("renameat2(") != std::string::npos && line.find(fresh_prefix) != std::string::npos) {
            swapped = true;
        } else if (line.find("fsync(") != std::string::npos) {
            const auto open = line.find('<'), close = line.find('>', open);
            if (open == std::string::npos || close == std::string::npos) continue;
            const std::string path = line.substr(open + 1, close - open - 1);
            const auto inside = path.find('/', fresh_prefix.size());
            if (!swapped && path.starts_with(fresh_prefix) && inside != std::string::npos)
                synced_before_swap.insert(path.substr(inside + 1));
            if (swapped && path == cache.parent_path().string()) parent_synced_after = true;
        }
    }
    const std::set<std::string> installed = files_below(cache);
    bool all_synced = true;
    for (const auto& file : installed) all_synced = all_synced && synced_before_swap.contains(file);
    ASSERT_TRUE(swapped) << testing::read_text(log);
    const std::string seen = std::to_string(installed.size()) + " installed files, " +
                             (all_synced ? "each" : "not each") + " synced before the folder swap; the cache's parent folder " +
                             (parent_synced_after ? "synced after it" : "not synced after it");
    EXPECT_EQ(testing::documented_outcome("FILE-SCHEMA-INSTALL-SYNC"), seen) << testing::read_text(log);
}

}  // namespace
}  // namespace veltrona::schema_setup
