#pragma once
// The combined HTML report of one validation run.

#include "model/cross_file_result.h"
#include "model/result.h"
#include "outputs/run_description.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace veltrona::outputs {

// Kind of report -> path written. write_reports fills exactly one entry, "html".
using ReportPaths = std::map<std::string, std::filesystem::path>;
// Results held elsewhere (the window keeps them shared between its table and its run).
using ResultRefs = std::vector<std::reference_wrapper<const model::FileResult>>;

// Writes one report covering `results`, in their order. A `destination` whose last suffix
// is ".html" or ".htm" (any case) is the report file itself, its missing folders created;
// any other destination is a folder, created when missing, that receives
// "raport_JPK_KR_PD_{YYYYMMDD_HHMMSS_micro}.html" (local time). The report goes through a
// temporary file beside it and replaces an existing file of the same name in one rename; a
// link is followed to the file it leads to, which is replaced while the link stays; a
// character device or a pipe is written as a stream; anything else is refused with
// platform::FileError (platform/output_file.h).
// Issues and reconciliation rows are streamed from the results; the results are not changed.
// Throws std::invalid_argument("Brak wyników do zapisania w raporcie.") for an empty list,
// before anything is created, and platform::FileError when a folder or the file cannot be
// created, written or replaced (the report path is then untouched). Any other error, for
// instance from reading a result's spool, passes through unchanged, also with the
// temporary file removed.
ReportPaths write_reports(const std::vector<model::FileResult>& results, const std::filesystem::path& destination);

// Whether write_reports takes `destination` for the report file itself (an ".html" or ".htm"
// suffix in any case) rather than for the folder that receives it.
bool names_report_file(const std::filesystem::path& destination);
ReportPaths write_reports(const ResultRefs& results, const std::filesystem::path& destination);
// The same with the findings of checks that compared the files with each other, each in a
// section of its own after the files' sections.
ReportPaths write_reports(const ResultRefs& results, const std::filesystem::path& destination,
                          const std::vector<model::CrossFileResult>& cross_file);
// The same with what the run knows of its schema, for the summary on top of the report (without
// it the summary names the program and the time only).
ReportPaths write_reports(const ResultRefs& results, const std::filesystem::path& destination,
                          const std::vector<model::CrossFileResult>& cross_file, const RunDescription& run);

namespace detail {
// write_reports with `on_temp_created` called as soon as the temporary file is open,
// exists, before anything is written to it; tests use it to provoke failures at that point.
ReportPaths write_reports_observed(const ResultRefs& results, const std::filesystem::path& destination,
                                   const std::function<void()>& on_temp_created,
                                   const std::vector<model::CrossFileResult>& cross_file = {},
                                   const RunDescription* run = nullptr);
}  // namespace detail

}  // namespace veltrona::outputs
