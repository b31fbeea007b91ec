#pragma once
// Widths of table columns that show a closed set of short texts (statuses, counts), taken
// from the texts as the table's own fonts draw them, so that no status is ever cut.

#include "platform/tk_interpreter.h"

#include <span>
#include <string>
#include <string_view>

namespace veltrona::validator {

// The widest of `minimum`, the heading in the heading font and every text in the row font,
// each with the room a cell keeps beside its text. Fonts are those of the named styles of
// `tree` ("Treeview" and "Treeview.Heading") on the tree's display.
int fitted_column_width(platform::TkInterpreter& tk, const std::string& tree, std::string_view heading,
                        std::span<const std::string_view> texts, int minimum);

}  // namespace veltrona::validator
