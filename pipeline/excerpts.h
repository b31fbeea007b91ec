#pragma once
// The file's lines behind a result's findings, read after the checks.

#include "model/result.h"
#include "platform/input_file.h"

namespace veltrona::pipeline {

// Reads the file once more through its open descriptor, up to the last line needed, and
// gives every noted place of a finding its lines: the one before, its own, the one after.
// On a line longer than an excerpt, a finding's column (characters, as libxml2 counts them)
// is found as the byte it starts at, and a finding without a column gets its line cut
// around the first place where the line holds its value, as content or an attribute's value
// (one more reading for each, one to cut there). A file that cannot be read again leaves
// the findings without lines; nothing else changes.
void attach_excerpts(platform::InputFile& file, model::FileResult& result);

}  // namespace veltrona::pipeline
