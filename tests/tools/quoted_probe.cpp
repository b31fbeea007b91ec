// Reads hexadecimal-encoded byte strings, one per line, from standard input and
// writes for each one line of space-separated fields:
//   quoted  trim  to_upper  to_lower  first_code_points(text, count / 2)  count  categories
// The first five are hexadecimal-encoded bytes ("-" when empty), count is decimal,
// and categories lists utf8proc's two-letter general category of each character
// ("Cs" for a byte that starts no well-formed sequence; "-" for an empty text).
// quoted_differential.py compares the fields with Python's own str methods.

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include <utf8proc.h>

#include "platform/text.h"

namespace {

std::string from_hex(std::string_view hex) {
    auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(value(hex[i]) * 16 + value(hex[i + 1]));
    }
    return bytes;
}

void write_hex(std::string& out, std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    if (bytes.empty()) {
        out += '-';
    }
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += digits[byte >> 4];
        out += digits[byte & 0xF];
    }
}

std::string categories(std::string_view text) {
    if (text.empty()) {
        return "-";
    }
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        utf8proc_int32_t code_point = -1;
        const auto size = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + pos),
                                           static_cast<utf8proc_ssize_t>(text.size() - pos), &code_point);
        if (size <= 0) {
            out += "Cs";
            pos += 1;
        } else {
            out += utf8proc_category_string(code_point);
            pos += static_cast<std::size_t>(size);
        }
    }
    return out;
}

}  // namespace

int main() {
    using namespace veltrona::platform;
    std::ios::sync_with_stdio(false);
    std::string line;
    std::string out;
    while (std::getline(std::cin, line)) {
        const std::string text = from_hex(line);
        const std::size_t count = code_point_count(text);
        out.clear();
        write_hex(out, quoted(text));
        out += ' ';
        write_hex(out, trim(text));
        out += ' ';
        write_hex(out, to_upper(text));
        out += ' ';
        write_hex(out, to_lower(text));
        out += ' ';
        write_hex(out, first_code_points(text, count / 2));
        out += ' ';
        out += std::to_string(count);
        out += ' ';
        out += categories(text);
        out += '\n';
        std::cout << out;
    }
    return std::cout.good() ? 0 : 1;
}
