#pragma once
// The height of the lists' rows, taken from the font that draws them, so that no row text is
// cut whatever the screen's scaling.

#include "platform/tk_interpreter.h"

#include <string>

namespace veltrona::validator {

// The rows' height of the lists' own layout.
inline constexpr int kListRowHeight = 29;

// The row height for `font` on the main window's display: the layout's 29 pixels while the
// font's line height leaves room around the text in them, otherwise the line height with
// that room. In a window too short for the full layout (`compact`) the rows keep only a
// little room around their text.
int list_row_height(platform::TkInterpreter& tk, const std::string& font, bool compact);

// A compact window's row height for `font`: `wanted` pixels, kept between the font's line
// height with a little room and the room a compact row has at most.
int fitted_compact_row_height(platform::TkInterpreter& tk, const std::string& font, int wanted);

}  // namespace veltrona::validator
