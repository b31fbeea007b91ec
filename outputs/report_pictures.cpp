/*
 * Draws a horizontal bar chart as inline SVG inside a figure, with the legend in the caption. It
 * goes through the rows twice: first to find the largest value and the total height, which the
 * SVG's opening tag needs, then to place labels, bars and their texts from top to bottom. Both
 * passes use the same row measures, so a change to the spacing in one has to be made in the other.
 */
#include "outputs/report_pictures.h"

#include "outputs/html_escape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace veltrona::outputs {
namespace {

constexpr int WIDTH = 720;
constexpr int LABEL_WIDTH = 200;   // the labels' column, right-aligned against the bars
// Bars start at LABEL_WIDTH and so end at 560 at most, which leaves 160 of WIDTH for the text
// after the longest one.
constexpr int BAR_AREA = 360;      // the longest bar
constexpr int BAR_HEIGHT = 12;
constexpr int ROW_GAP = 8;

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

}  // namespace

void append_bar_picture(std::string& out, const std::string& title, const std::vector<Legend>& legend,
                        const std::vector<BarRow>& rows) {
    // No rows means no output, not even the title.
    if (rows.empty()) return;
    double largest = 0;
    // The 4 is a margin of 2 above, where y starts, and 2 below. Two rows of two bars give 4 + 2 *
    // (24 + 8) = 68.
    int height = 4;
    for (const BarRow& row : rows) {
        // One scale for the whole picture, so bars can be compared across rows. Size counts
        // without the sign: a negative value also grows to the right, and only its text can show
        // the sign.
        for (const Bar& bar : row.bars) largest = std::max(largest, std::fabs(bar.value));
        height += static_cast<int>(row.bars.size()) * BAR_HEIGHT + ROW_GAP;
    }
    out += "<figure><figcaption>" + escape_html(title);
    for (const Legend& entry : legend) {
        out += " <svg width=\"10\" height=\"10\" aria-hidden=\"true\"><rect width=\"10\" height=\"10\" fill=\"" +
               escape_html(entry.colour) + "\"/></svg> " + escape_html(entry.text);
    }
    // As wide as the page allows up to its own width, its height following: a narrow screen
    // or paper shrinks the picture instead of widening the page.
    out += "</figcaption><svg role=\"img\" aria-label=\"" + escape_html(title) + "\" width=\"100%\" style=\"max-width:" +
           std::to_string(WIDTH) + "px;height:auto\" viewBox=\"0 0 " + std::to_string(WIDTH) + " " +
           std::to_string(height) + "\" font-family=\"Segoe UI,Arial,sans-serif\" font-size=\"11\">";
    int y = 2;
    for (const BarRow& row : rows) {
        const int row_height = static_cast<int>(row.bars.size()) * BAR_HEIGHT;
        // The label ends 6 units before the bars and stands at the middle of its row; the + 4
        // lowers the baseline so that the letters, not their feet, are centred.
        out += "<text x=\"" + std::to_string(LABEL_WIDTH - 6) + "\" y=\"" + std::to_string(y + row_height / 2 + 4) +
               "\" text-anchor=\"end\" fill=\"#213049\">" + escape_html(row.label) + "</text>";
        for (const Bar& bar : row.bars) {
            // With 50 and -200 as the values, the bars are 90 and 360 long. When the values are
            // all zero the length is 0, which avoids dividing by zero.
            const double length = largest > 0 ? std::fabs(bar.value) / largest * BAR_AREA : 0;
            // One unit is left free above and below the bar, so neighbours in a row stay 2 apart.
            out += "<rect x=\"" + std::to_string(LABEL_WIDTH) + "\" y=\"" + std::to_string(y + 1) + "\" width=\"" +
                   number(length) + "\" height=\"" + std::to_string(BAR_HEIGHT - 2) + "\" fill=\"" +
                   escape_html(bar.colour) + "\"/>";
            // The text follows the end of its own bar: for a length of 90 it starts at 294.0.
            out += "<text x=\"" + number(LABEL_WIDTH + length + 4) + "\" y=\"" + std::to_string(y + BAR_HEIGHT - 2) +
                   "\" fill=\"#213049\">" + escape_html(bar.text) + "</text>";
            y += BAR_HEIGHT;
        }
        y += ROW_GAP;
    }
    out += "</svg></figure>";
}

}  // namespace veltrona::outputs
