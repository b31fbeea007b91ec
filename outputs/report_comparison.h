#pragma once
// The report's part for a correction compared with its original: a short summary (counts of
// each kind of change, the control and RPD totals with their differences), then the accounts,
// entries and contractors that differ, the first ones of each list.

#include "model/comparison.h"

#include <string>

namespace veltrona::outputs {

void append_comparison(std::string& out, const model::Comparison& comparison);

}  // namespace veltrona::outputs
