// The exact decimal reader with a little arithmetic, and the Python-style quoting of text.
// The input's first line and the rest are read as two numbers; the whole input is quoted.
#include "fuzz_support.h"
#include "platform/decimal.h"
#include "platform/text.h"

#include <utf8proc.h>

#include <optional>

namespace {

using namespace veltrona;
using platform::Decimal;

// The text of a result, or nothing when it overflowed.
template <class Operation>
std::optional<std::string> result_text(Operation&& operation) {
    try {
        return operation().to_string();
    } catch (const platform::DecimalOverflow&) {
        return std::nullopt;
    }
}

// str() and back gives the same sign, coefficient and exponent, as in Python.
void check_round_trip(const Decimal& value) {
    const std::string text = value.to_string();
    auto again = Decimal::parse(text);
    if (!again) fuzz::fail("its own text is refused: " + text);
    if (again->to_string() != text || again->exponent() != value.exponent() ||
        again->is_negative() != value.is_negative() || *again != value) {
        fuzz::fail("the text does not read back to the same number: " + text);
    }
    if (value.negated().is_negative() == value.is_negative() || value.negated().negated().to_string() != text) {
        fuzz::fail("negation does not only flip the sign: " + text);
    }
}

void check_pair(const Decimal& a, const Decimal& b) {
    const auto ab = a <=> b;
    const auto ba = b <=> a;
    if ((ab < 0) != (ba > 0) || (ab == 0) != (ba == 0)) fuzz::fail("comparison not antisymmetric");

    const auto sum = result_text([&] { return a + b; });
    if (sum != result_text([&] { return b + a; })) fuzz::fail("addition not commutative");
    if (sum != result_text([&] {
            Decimal total = a;
            return total += b;
        })) {
        fuzz::fail("+= differs from +");
    }
    if (result_text([&] { return a - b; }) != result_text([&] { return a + b.negated(); })) {
        fuzz::fail("a - b differs from a + (-b)");
    }
    try {
        const Decimal difference = a - b;
        if (ab == 0 && !difference.is_zero()) fuzz::fail("equal numbers with a non-zero difference");
        // A tiny difference may round to zero; any other keeps the sign of the order.
        if (!difference.is_zero() && difference.is_negative() != (ab < 0)) fuzz::fail("difference against order");
        if (difference.abs().is_negative()) fuzz::fail("negative absolute value");
    } catch (const platform::DecimalOverflow&) {
    }
}

bool is_well_formed_utf8(std::string_view text) {
    auto bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    auto left = static_cast<utf8proc_ssize_t>(text.size());
    while (left > 0) {
        utf8proc_int32_t code_point = 0;
        utf8proc_ssize_t used = utf8proc_iterate(bytes, left, &code_point);
        if (used <= 0) return false;
        bytes += used;
        left -= used;
    }
    return true;
}

// Quoting gives well-formed UTF-8 between matching quotes, whatever the bytes.
void check_quoting(std::string_view text) {
    const std::string shown = platform::quoted(text);
    if (shown.size() < 2 || (shown.front() != '\'' && shown.front() != '"') || shown.back() != shown.front()) {
        fuzz::fail("quoted text not between matching quotes: " + shown);
    }
    if (!is_well_formed_utf8(shown)) fuzz::fail("quoted text is not UTF-8");
    if (platform::code_point_count(platform::trim(text)) > platform::code_point_count(text)) {
        fuzz::fail("trimming added characters");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::input_text(data, size);
    const auto line_end = text.find('\n');
    const auto first = Decimal::parse(text.substr(0, line_end));
    const auto second = line_end == std::string_view::npos ? std::nullopt : Decimal::parse(text.substr(line_end + 1));
    if (first) check_round_trip(*first);
    if (second) check_round_trip(*second);
    if (first && second) check_pair(*first, *second);
    check_quoting(text);
    return 0;
}
