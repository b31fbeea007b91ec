#pragma once
// The validation of a run's files, the one way the terminal program and the window run them:
// the files are validated at once on several threads against one compiled schema, each
// result handed over on the calling thread in the order of the files, then the checks across
// files (last year's closing beside this year's opening, series of periods) run on what the
// files left of themselves.

#include "accounting/options.h"
#include "model/cross_file_result.h"
#include "model/result.h"
#include "platform/xml.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

namespace veltrona::run {

// Thrown out of run_files when its stop token asks the run to end; files not yet begun are not
// validated, and a file being read then stops at its next block and is not handed over.
struct RunStopped {};

struct FileRunPlan {
    std::vector<std::filesystem::path> files;  // in the order the results are handed over
    bool previous_year_first = false;          // files[0] is last year's file, compared with the others
    std::optional<std::filesystem::path> schema_path;  // none: without XSD
    // Compiled from schema_path, shared by the threads: each validation makes its own
    // validation context, and the compiled schema itself is only read.
    const platform::CompiledSchema* schema = nullptr;
    const accounting::AccountingOptions* accounting = nullptr;
    int jobs = 1;  // files validated at once, further bounded by the limits on descriptors and memory
};

struct FileRunObserver {
    std::function<void(std::size_t index)> started;                   // on the thread that takes the file
    // How far the reading of a file is, in bytes, after each block (on the thread that reads it).
    std::function<void(std::size_t index, std::uint64_t position)> reading;
    std::function<void(std::size_t index, model::FileResult result)> finished;  // on the calling thread, in order
};

// The checks across files, after every file was handed over.
std::vector<model::CrossFileResult> run_files(const FileRunPlan& plan, const FileRunObserver& observer,
                                              std::stop_token stop = {});

}  // namespace veltrona::run
