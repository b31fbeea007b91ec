#include "validator/column_width.h"

#include <algorithm>

namespace veltrona::validator {
namespace {

// Room beside the text: the cell's inner padding on both sides and the separator line
// between columns, with a little to spare.
constexpr int kCellRoom = 20;
// The heading's own padding (5 on each side) and its border.
constexpr int kHeadingRoom = 20;

int text_width(platform::TkInterpreter& tk, const std::string& tree, const std::string& font, std::string_view text) {
    return std::stoi(tk.call({"font", "measure", font, "-displayof", tree, std::string(text)}));
}

std::string style_font(platform::TkInterpreter& tk, const std::string& style) {
    std::string font = tk.call({"ttk::style", "lookup", style, "-font"});
    return font.empty() ? "TkDefaultFont" : font;
}

}  // namespace

int fitted_column_width(platform::TkInterpreter& tk, const std::string& tree, std::string_view heading,
                        std::span<const std::string_view> texts, int minimum) {
    const std::string row_font = style_font(tk, "Treeview");
    const std::string heading_font = style_font(tk, "Treeview.Heading");
    int width = std::max(minimum, text_width(tk, tree, heading_font, heading) + kHeadingRoom);
    for (auto text : texts) width = std::max(width, text_width(tk, tree, row_font, text) + kCellRoom);
    return width;
}

}  // namespace veltrona::validator
