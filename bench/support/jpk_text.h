#pragma once
// Small pieces shared by the parts of the document generator: a seeded random source,
// numbers and amounts, and appenders for the elements of the main namespace (written
// with the "tns:" prefix or as the default namespace) and of the etd: namespace.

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

inline constexpr std::string_view MAIN_NAMESPACE = "http://jpk.mf.gov.pl/wzor/2024/09/04/09041/";
inline constexpr std::string_view ETD_NAMESPACE = "http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/01/05/eD/DefinicjeTypy/";

enum class NamespaceStyle { prefixed, default_namespace };

// Writes elements of the main namespace, each name behind the prefix the root declared:
// "tns:", or none when the main namespace is the default one.
class Tags {
public:
    explicit Tags(NamespaceStyle style)
        : prefix_(style == NamespaceStyle::prefixed ? "tns:" : ""),
          declaration_(style == NamespaceStyle::prefixed ? "xmlns:tns" : "xmlns") {}

    void open(std::string& out, std::string_view indent, std::string_view name) const {
        out += indent;
        out += '<';
        out += prefix_;
        out += name;
        out += '>';
    }
    void close(std::string& out, std::string_view name) const {
        out += std::string_view("</");
        out += prefix_;
        out += name;
        out += std::string_view(">\n");
    }
    // A start tag alone on its line, for an element with children.
    void open_line(std::string& out, std::string_view indent, std::string_view name) const {
        open(out, indent, name);
        out += '\n';
    }
    void close_line(std::string& out, std::string_view indent, std::string_view name) const {
        out += indent;
        close(out, name);
    }
    void field(std::string& out, std::string_view indent, std::string_view name, std::string_view text) const {
        open(out, indent, name);
        out += text;
        close(out, name);
    }
    void amount_field(std::string& out, std::string_view indent, std::string_view name, std::int64_t grosze) const {
        open(out, indent, name);
        append_amount(out, grosze);
        close(out, name);
    }
    void number_field(std::string& out, std::string_view indent, std::string_view name, std::uint64_t value) const {
        open(out, indent, name);
        append_number(out, value);
        close(out, name);
    }
    std::string_view prefix() const { return prefix_; }
    // The root's attribute that binds the main namespace: xmlns:tns or xmlns.
    std::string_view declaration() const { return declaration_; }

private:
    std::string_view prefix_;
    std::string_view declaration_;
};

// An element of the etd: namespace, always written with its prefix.
inline void append_etd_field(std::string& out, std::string_view indent, std::string_view name, std::string_view text) {
    out += indent;
    out += std::string_view("<etd:");
    out += name;
    out += '>';
    out += text;
    out += std::string_view("</etd:");
    out += name;
    out += std::string_view(">\n");
}

}  // namespace veltrona::bench
