#pragma once
// Exact decimal numbers for amounts, following the General Decimal Arithmetic
// model the way Python's decimal module does under its default context:
// 28 significant digits, rounding half to even, Emax 999999, Emin -999999,
// clamp 0, and the Overflow condition raised as an error (DecimalOverflow).
// Underflow is not an error: tiny results are rounded to the smallest exponent
// Etiny = Emin - 27 = -1000026, as Python does.
//
// A value is a sign, an integer coefficient and an exponent: 12.30 is
// (+, 1230, -2). The scale is part of the value, so 12.30 and 12.3 are equal
// numbers with different texts, and a sum keeps the finer scale of its operands
// (10.00 - 0.5 = 9.50).
//
// Construction from text is exact, whatever the number of digits. The exponent
// is held in 64 bits and limited like Python's own Decimal: a text is refused
// when its value's adjusted exponent is above 999999999999999999 or its exponent
// below -1999999999999999997 (Python raises InvalidOperation there).
//
// Coefficients of up to 38 digits live in a 128-bit integer, so sums of ordinary
// amounts neither allocate nor touch digit strings; longer coefficients (only
// ever produced by parse) are kept as digit text. Every arithmetic result has at
// most 28 digits.

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace veltrona::platform {

// A rounded result whose adjusted exponent would be above Emax (999999).
class DecimalOverflow : public std::overflow_error {
public:
    using std::overflow_error::overflow_error;
};

class Decimal {
public:
    static constexpr int PRECISION = 28;
    static constexpr std::int64_t EMAX = 999'999;
    static constexpr std::int64_t EMIN = -999'999;

    // 0, exponent 0.
    Decimal() = default;

    static Decimal from_int(long long value);

    // The exact value of a text in the form [+|-] digits [. [digits]] [(e|E) [+|-] digits],
    // where ".5" (no integer digits) is also accepted. Anything else is refused:
    // white space, underscores, NaN and Infinity, non-ASCII digits, and exponents
    // beyond the limits named above.
    static std::optional<Decimal> parse(std::string_view text);

    // Sum and difference, rounded to 28 significant digits (half to even).
    // Throw DecimalOverflow when the rounded result is too large.
    Decimal operator+(const Decimal& other) const;
    Decimal operator-(const Decimal& other) const;
    Decimal& operator+=(const Decimal& other);
    Decimal& operator-=(const Decimal& other);

    // Absolute value with the rounding of an arithmetic result (like Python's
    // abs()): -0 becomes 0, more than 28 digits are rounded, and it can throw
    // DecimalOverflow.
    Decimal abs() const;

    // The same number with the opposite sign bit, exactly (-0 for 0).
    Decimal negated() const;

    // Numeric order of the exact values: -0 equals 0, 5 equals 5.00.
    std::strong_ordering compare(const Decimal& other) const;
    friend bool operator==(const Decimal& a, const Decimal& b) { return a.compare(b) == 0; }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) { return a.compare(b); }

    bool is_zero() const { return digits_.empty() && small_ == 0; }
    // The sign bit: true for negative numbers and for -0.
    bool is_negative() const { return negative_; }
    // The exponent of the last coefficient digit: -2 for 12.30.
    std::int64_t exponent() const { return exponent_; }

    // Python's str(Decimal): the to-scientific-string form ("12.30", "-0", "1E+3", "1E-7").
    std::string to_string() const;

private:
    __extension__ typedef unsigned __int128 Coefficient;

    Decimal(bool negative, Coefficient coefficient, std::int64_t exponent)
        : negative_(negative), exponent_(exponent), small_(coefficient) {}
    Decimal(bool negative, std::string digits, std::int64_t exponent);

    static Decimal _add(const Decimal& a, const Decimal& b, bool negate_b);
    static std::optional<Decimal> _add_small(const Decimal& a, const Decimal& b, bool b_negative);
    static Decimal _add_digits(const Decimal& a, const Decimal& b, bool b_negative);
    static Decimal _finish(bool negative, Coefficient coefficient, std::int64_t exponent);
    static Decimal _finish_digits(bool negative, std::string_view all_digits, std::int64_t exponent);
    static Decimal _round(bool negative, Coefficient kept, int first_dropped, bool rest_nonzero,
                          std::int64_t exponent);
    std::string_view _digit_view(char* buffer) const;  // buffer: 40 chars, used for small coefficients
    std::string _digits() const;
    std::int64_t _digit_count() const;
    std::strong_ordering _compare_magnitude(const Decimal& other) const;

    bool negative_ = false;
    std::int64_t exponent_ = 0;
    Coefficient small_ = 0;  // the coefficient while it has at most 38 digits
    std::string digits_;     // the coefficient's digits when it has more; empty otherwise
};

}  // namespace veltrona::platform
