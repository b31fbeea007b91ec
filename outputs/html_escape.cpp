#include "outputs/html_escape.h"

#include "platform/text.h"

namespace veltrona::outputs {

void append_escaped(std::string& out, std::string_view text) {
    static constexpr char hex_digits[] = "0123456789abcdef";
    char byte_escape[4] = {'\\', 'x', '0', '0'};
    std::size_t plain_from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::string_view replacement;
        if (byte >= 0x80) {
            const std::size_t size = platform::utf8_char_size(text.substr(i));
            if (size != 0) {
                i += size - 1;
                continue;
            }
            byte_escape[2] = hex_digits[byte >> 4];
            byte_escape[3] = hex_digits[byte & 0xF];
            replacement = std::string_view(byte_escape, sizeof byte_escape);
        } else if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
            // Control characters (a NUL of a file in UTF-16 read as bytes) have no place in
            // HTML: a browser drops or replaces them, so they are shown as the bytes they are.
            byte_escape[2] = hex_digits[byte >> 4];
            byte_escape[3] = hex_digits[byte & 0xF];
            replacement = std::string_view(byte_escape, sizeof byte_escape);
        } else {
            switch (text[i]) {
                case '&': replacement = "&amp;"; break;
                case '<': replacement = "&lt;"; break;
                case '>': replacement = "&gt;"; break;
                case '"': replacement = "&quot;"; break;
                case '\'': replacement = "&#x27;"; break;
                case '\n': replacement = LINE_END; break;
                // A raw carriage return would be read as a line break; as a reference it
                // shows as a space, so a line that libxml2 counts as one shows as one.
                case '\r': replacement = "&#13;"; break;
                default: continue;
            }
        }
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

}  // namespace veltrona::outputs
