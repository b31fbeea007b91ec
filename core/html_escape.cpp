/*
 * Escapes text for HTML by copying unchanged runs whole and putting a replacement between them.
 */
#include "core/html_escape.h"

namespace veltrona::core {

void append_escaped(std::string& out, std::string_view text) {
    std::size_t plain_from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string_view replacement;
        switch (text[i]) {
            case '&': replacement = "&amp;"; break;
            case '<': replacement = "&lt;"; break;
            case '>': replacement = "&gt;"; break;
            case '"': replacement = "&quot;"; break;
            case '\'': replacement = "&#x27;"; break;
            case '\n': replacement = LINE_END; break;
            // Continues the for loop, so an ordinary character just lengthens the pending run.
            default: continue;
        }
        // For "a<b" this appends "a" and then "&lt;"; the final append after the loop adds "b".
        out.append(text, plain_from, i - plain_from);
        out.append(replacement);
        plain_from = i + 1;
    }
    out.append(text, plain_from, std::string_view::npos);
}

std::string escape_html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped(out, text);
    return out;
}

}  // namespace veltrona::core
