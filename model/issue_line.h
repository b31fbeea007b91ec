#pragma once
// A finding written as one line of a spool and read back, its fields in a fixed order
// (model/spool_fields.h): much cheaper than JSON for the millions of findings a broken file
// can have.

#include "model/result.h"

#include <string>
#include <string_view>

namespace veltrona::model {

// Appends the line of `issue`, ending with '\n', to `out`.
void append_issue_line(const Issue& issue, std::string& out);

// The issue of a line written by append_issue_line, with or without its '\n'.
Issue issue_from_line(std::string_view line);

}  // namespace veltrona::model
