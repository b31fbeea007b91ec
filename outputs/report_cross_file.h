#pragma once
// The report's section for a check that compares files with each other: its status, the
// files it compared (for a series, each file's period and whether it was used) and its
// findings, after the files' own sections.

#include "model/cross_file_result.h"

#include <string>

namespace veltrona::outputs {

// `id` is the section's anchor, unique in the report.
void append_cross_file_section(std::string& out, const model::CrossFileResult& result, const std::string& id);

}  // namespace veltrona::outputs
