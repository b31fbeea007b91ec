#pragma once
// The JSON result of one validation run, for programs that check files before sending
// them: the run, then every file with its figures and every finding. Its format is
// described in docs/json-result.md and docs/json-result.schema.json.

#include "outputs/report.h"
#include "outputs/run_description.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrona::outputs {

inline constexpr int JSON_RESULT_FORMAT_VERSION = 2;

// Writes the document piece by piece to `write`: findings and reconciliation rows are read
// from the results' spools one at a time, so a million findings take no more memory than
// one. Texts that are not valid UTF-8 (a file name in another encoding) get U+FFFD.
void write_json_result(const ResultRefs& results, const RunDescription& run,
                       const std::function<void(std::string_view)>& write);

// The same into `destination`, through a temporary file beside it that replaces the file in
// one rename; its missing folders are created. A link is followed to the file it leads to,
// a character device or a pipe is written as a stream, anything else is refused
// (platform/output_file.h). Throws platform::FileError.
void write_json_result_file(const ResultRefs& results, const RunDescription& run,
                            const std::filesystem::path& destination);

}  // namespace veltrona::outputs
