#pragma once
// The file's lines behind a result's findings, read after the checks.

#include "model/result.h"

#include <filesystem>

namespace veltrona::core {

// Reads the file once more, up to the last line needed, and gives every noted place of a
// finding its lines: the one before, its own, the one after. A file that cannot be read
// again leaves the findings without lines; nothing else changes.
void attach_excerpts(const std::filesystem::path& xml_path, FileResult& result);

}  // namespace veltrona::core
