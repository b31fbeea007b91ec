#pragma once
// Tax marks (S_12_3) of the chart of accounts.

#include <string_view>

namespace veltrona::model {

// An upper-cased tax mark denotes an off-balance account when it has a "PB" segment: at the
// end ("PD1_PB") or inside ("PD1_PB_1", as the official list writes most of them).
constexpr bool is_off_balance_mark(std::string_view mark) {
    return mark.ends_with("_PB") || mark.find("_PB_") != std::string_view::npos;
}

}  // namespace veltrona::model
