#pragma once
// Small pieces shared by the parts of the document generator: a seeded random source
// and appenders for elements of the tns: namespace, numbers and amounts.

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace veltrona::bench {

// xorshift64*: fast, and the same sequence for the same seed on every machine.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 0x2545F4914F6CDD1DULL) {
        if (state_ == 0) state_ = 1;
    }
    std::uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 2685821657736338717ULL;
    }
    // A value in [0, bound); bound must not be 0.
    std::uint64_t below(std::uint64_t bound) { return next() % bound; }
    // A value in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

private:
    std::uint64_t state_;
};

inline void append_number(std::string& out, std::uint64_t value, int min_digits = 1) {
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (int width = static_cast<int>(end - digits); width < min_digits; ++width) out += '0';
    out.append(digits, static_cast<std::size_t>(end - digits));
}

// Grosze as złote with two decimals; `separator` is ',' only for a deliberately broken amount.
inline void append_amount(std::string& out, std::int64_t grosze, char separator = '.') {
    std::uint64_t magnitude = grosze < 0 ? 0 - static_cast<std::uint64_t>(grosze) : static_cast<std::uint64_t>(grosze);
    if (grosze < 0) out += '-';
    append_number(out, magnitude / 100);
    out += separator;
    append_number(out, magnitude % 100, 2);
}

inline void open_tag(std::string& out, std::string_view indent, std::string_view name) {
    out += indent;
    out += std::string_view("<tns:");
    out += name;
    out += '>';
}

inline void close_tag(std::string& out, std::string_view name) {
    out += std::string_view("</tns:");
    out += name;
    out += std::string_view(">\n");
}

inline void append_field(std::string& out, std::string_view indent, std::string_view name, std::string_view text) {
    open_tag(out, indent, name);
    out += text;
    close_tag(out, name);
}

inline void append_amount_field(std::string& out, std::string_view indent, std::string_view name, std::int64_t grosze) {
    open_tag(out, indent, name);
    append_amount(out, grosze);
    close_tag(out, name);
}

inline void append_number_field(std::string& out, std::string_view indent, std::string_view name, std::uint64_t value) {
    open_tag(out, indent, name);
    append_number(out, value);
    close_tag(out, name);
}

}  // namespace veltrona::bench
