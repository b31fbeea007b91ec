#pragma once
// Small pictures of the report as inline SVG (no script, colours as attributes): horizontal bars
// with their labels and values, one or two bars to a row.

#include <string>
#include <vector>

namespace veltrona::outputs {

struct Bar {
    double value = 0;     // drawn by its magnitude
    std::string text;     // written after the bar, e.g. "1 500" or "14 000,00 zł"
    std::string colour;   // SVG fill, e.g. "#c0392b"
};

struct BarRow {
    std::string label;
    std::vector<Bar> bars;  // one or two, drawn one under the other
};

// A legend entry under the picture's title.
struct Legend {
    std::string colour;
    std::string text;
};

// Appends a <figure> with the title as its caption and an <svg role="img"> whose bars are
// scaled to the largest magnitude of all rows; nothing for no rows.
void append_bar_picture(std::string& out, const std::string& title, const std::vector<Legend>& legend,
                        const std::vector<BarRow>& rows);

}  // namespace veltrona::outputs
