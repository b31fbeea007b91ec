#pragma once
// What the report puts on paper besides what the screen shows: every file on pages of its own
// under a header naming the file, the NIP and the period; a choice, ticked until the reader
// unticks it, to print the technical messages and the file's lines; and each file's findings
// grouped by code instead of the long table.

#include "model/result.h"

#include <functional>
#include <string>
#include <vector>

namespace veltrona::outputs {

// Findings of a code written out whole on paper; the rest of the code's findings are listed by
// their lines only.
inline constexpr std::int64_t PRINTED_FINDINGS_PER_CODE = 50;

// Stylesheet lines (each ended with LINE_END) that give the section of each file, "plik-{n}",
// a named page whose header names the file, its NIP and its period.
void append_page_rules(std::string& out, const std::vector<std::reference_wrapper<const model::FileResult>>& results);

// The check box that decides whether the paper carries the technical details and the file's
// lines; hidden on paper itself.
void append_print_choice(std::string& out);

// The findings of `result` grouped by code, shown only on paper, where they replace the table
// of findings that follows them. Reads the findings once, keeping the first findings of each
// code, and once more for each code with more than those; `emit` is called whenever `out`
// holds a piece worth passing on.
void append_print_groups(std::string& out, const model::FileResult& result, const std::function<void()>& emit);

}  // namespace veltrona::outputs
