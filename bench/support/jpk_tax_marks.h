#pragma once
// What the generator needs to know about the income tax marks (S_12_3) it writes.

#include "model/tax_marks.h"

#include <string_view>

namespace veltrona::bench {

using model::is_off_balance_mark;

// The mark is `group` itself or one of its variants: PD1_2 and PD1_PB_3 are in group PD1.
constexpr bool in_mark_group(std::string_view mark, std::string_view group) {
    return mark.starts_with(group) && (mark.size() == group.size() || mark[group.size()] == '_');
}

// Revenues: groups PD1 to PD3 and the IP Box revenues (PD8_1, PD8_PB_1); the other marks
// are costs.
constexpr bool is_revenue_mark(std::string_view mark) {
    return in_mark_group(mark, "PD1") || in_mark_group(mark, "PD2") || in_mark_group(mark, "PD3") ||
           mark == "PD8_1" || mark == "PD8_PB_1";
}

}  // namespace veltrona::bench
