#pragma once
// The report's section for a check that compares files with each other: its status, the
// files it compared and its findings, after the files' own sections.

#include "model/cross_file_result.h"

#include <string>

namespace veltrona::core {

void append_cross_file_section(std::string& out, const CrossFileResult& result);

}  // namespace veltrona::core
