#include "validator/list_rows.h"

#include <algorithm>

namespace veltrona::validator {
namespace {

// Room above and below a row's text: the full layout's 29 pixels leave about this much
// around the 10-point body font on a screen at 100 %.
constexpr int kRowRoom = 12;
constexpr int kCompactRowRoom = 6;
constexpr int kLeastRowRoom = 2;

int line_height(platform::TkInterpreter& tk, const std::string& font) {
    return std::stoi(tk.call({"font", "metrics", font, "-displayof", ".", "-linespace"}));
}

}  // namespace

int list_row_height(platform::TkInterpreter& tk, const std::string& font, bool compact) {
    const int line = line_height(tk, font);
    if (compact) return line + kCompactRowRoom;
    return std::max(kListRowHeight, line + kRowRoom);
}

int fitted_compact_row_height(platform::TkInterpreter& tk, const std::string& font, int wanted) {
    const int line = line_height(tk, font);
    return std::clamp(wanted, line + kLeastRowRoom, line + kCompactRowRoom);
}

}  // namespace veltrona::validator
