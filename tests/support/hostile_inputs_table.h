#pragma once
// The table of hostile inputs and faults in docs/hostile_inputs.md, which the tests that
// try them keep current: each test checks that the row of its case states what it saw.

#include <optional>
#include <string>

namespace veltrona::testing {

// The outcome cell (the third) of the row whose id cell is `id` in backquotes, with "\|"
// read as "|"; nothing when the table has no such row.
std::optional<std::string> documented_outcome(const std::string& id);

}  // namespace veltrona::testing
