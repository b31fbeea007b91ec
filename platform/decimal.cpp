#include "platform/decimal.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace veltrona::platform {
namespace {

__extension__ typedef unsigned __int128 Coefficient;

// Coefficients of up to this many digits are held in a Coefficient.
constexpr int SMALL_DIGITS = 38;
// Smallest exponent of a rounded result, and the largest exponent a full-length
// (28-digit) result may have.
constexpr std::int64_t ETINY = Decimal::EMIN - Decimal::PRECISION + 1;
constexpr std::int64_t ETOP = Decimal::EMAX - Decimal::PRECISION + 1;
// Texts beyond these cannot be held, exactly where Python's Decimal refuses them too.
constexpr std::int64_t TEXT_MAX_ADJUSTED = 999'999'999'999'999'999;
constexpr std::int64_t TEXT_MIN_EXPONENT = -1'999'999'999'999'999'997;
// A written exponent stops growing here: far past the limits, far from overflowing.
constexpr std::int64_t WRITTEN_EXPONENT_CAP = 4'000'000'000'000'000'000;

constexpr std::array<Coefficient, SMALL_DIGITS + 1> POWERS_OF_TEN = [] {
    std::array<Coefficient, SMALL_DIGITS + 1> powers{};
    Coefficient power = 1;
    for (std::size_t i = 0; i < powers.size(); ++i) {
        powers[i] = power;
        if (i + 1 < powers.size()) {
            power *= 10;
        }
    }
    return powers;
}();

constexpr std::size_t DIGIT_BUFFER_SIZE = 40;

int digit_count(Coefficient value) {
    int count = 1;
    while (count <= SMALL_DIGITS && value >= POWERS_OF_TEN[count]) {
        ++count;
    }
    return count;
}

// Writes the digits of `value` so that they end at `end`; returns where they start.
char* write_digits(Coefficient value, char* end) {
    char* start = end;
    do {
        *--start = static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    } while (value != 0);
    return start;
}

// Digits of at most 38 characters as a number.
Coefficient to_coefficient(std::string_view digits) {
    Coefficient value = 0;
    for (const char digit : digits) {
        value = value * 10 + static_cast<Coefficient>(digit - '0');
    }
    return value;
}

std::string_view without_leading_zeros(std::string_view digits) {
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? digits.substr(digits.size() - 1) : digits.substr(first);
}

// Magnitude order of two digit strings without leading zeros.
std::strong_ordering compare_digits(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return a.size() <=> b.size();
    }
    return a.compare(b) <=> 0;
}

// a + b for digit strings that end at the same exponent.
std::string add_digits(std::string_view a, std::string_view b) {
    std::string sum(std::max(a.size(), b.size()) + 1, '0');
    int carry = 0;
    for (std::size_t i = 0; i < sum.size(); ++i) {
        const int x = i < a.size() ? a[a.size() - 1 - i] - '0' : 0;
        const int y = i < b.size() ? b[b.size() - 1 - i] - '0' : 0;
        const int digit = x + y + carry;
        sum[sum.size() - 1 - i] = static_cast<char>('0' + digit % 10);
        carry = digit / 10;
    }
    return sum;
}

// larger - smaller for digit strings that end at the same exponent.
std::string subtract_digits(std::string_view larger, std::string_view smaller) {
    std::string difference(larger);
    int borrow = 0;
    for (std::size_t i = 0; i < difference.size(); ++i) {
        const int y = i < smaller.size() ? smaller[smaller.size() - 1 - i] - '0' : 0;
        char& place = difference[difference.size() - 1 - i];
        int digit = place - '0' - y - borrow;
        borrow = digit < 0 ? 1 : 0;
        place = static_cast<char>('0' + digit + 10 * borrow);
    }
    return difference;
}

}  // namespace

Decimal::Decimal(bool negative, std::string digits, std::int64_t exponent)
    : negative_(negative), exponent_(exponent) {
    const std::string_view significant = without_leading_zeros(digits);
    if (significant.size() <= SMALL_DIGITS) {
        small_ = to_coefficient(significant);
    } else {
        digits.erase(0, digits.size() - significant.size());
        digits_ = std::move(digits);
    }
}

Decimal Decimal::from_int(long long value) {
    const auto magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                     : static_cast<unsigned long long>(value);
    return Decimal(value < 0, Coefficient{magnitude}, 0);
}

std::optional<Decimal> Decimal::parse(std::string_view text) {
    const auto is_digit = [&text](std::size_t i) {
        return i < text.size() && text[i] >= '0' && text[i] <= '9';
    };
    const auto is_sign = [&text](std::size_t i) {
        return i < text.size() && (text[i] == '+' || text[i] == '-');
    };

    std::size_t i = 0;
    const bool negative = is_sign(i) && text[i] == '-';
    i += is_sign(i) ? 1 : 0;
    const std::size_t integer_begin = i;
    while (is_digit(i)) {
        ++i;
    }
    const std::string_view integer = text.substr(integer_begin, i - integer_begin);
    std::string_view fraction;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fraction_begin = ++i;
        while (is_digit(i)) {
            ++i;
        }
        fraction = text.substr(fraction_begin, i - fraction_begin);
    }
    if (integer.empty() && fraction.empty()) {
        return std::nullopt;
    }

    std::int64_t written_exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        const bool exponent_negative = is_sign(i) && text[i] == '-';
        i += is_sign(i) ? 1 : 0;
        if (!is_digit(i)) {
            return std::nullopt;
        }
        for (; is_digit(i); ++i) {
            written_exponent = written_exponent <= WRITTEN_EXPONENT_CAP / 10
                                   ? written_exponent * 10 + (text[i] - '0')
                                   : WRITTEN_EXPONENT_CAP;
        }
        written_exponent = exponent_negative ? -written_exponent : written_exponent;
    }
    if (i != text.size()) {
        return std::nullopt;
    }

    // The coefficient is the integer digits followed by the fraction digits.
    const std::size_t integer_zeros = std::min(integer.find_first_not_of('0'), integer.size());
    const std::size_t fraction_zeros =
        integer_zeros == integer.size() ? std::min(fraction.find_first_not_of('0'), fraction.size()) : 0;
    const std::size_t significant = integer.size() - integer_zeros + fraction.size() - fraction_zeros;
    const std::int64_t exponent = written_exponent - static_cast<std::int64_t>(fraction.size());
    const auto length = static_cast<std::int64_t>(std::max<std::size_t>(significant, 1));
    const std::int64_t adjusted = exponent + length - 1;
    if (exponent < TEXT_MIN_EXPONENT || adjusted > TEXT_MAX_ADJUSTED) {
        return std::nullopt;
    }

    if (significant <= SMALL_DIGITS) {
        const std::string_view integer_part = integer.substr(integer_zeros);
        const std::string_view fraction_part = fraction.substr(fraction_zeros);
        const Coefficient coefficient =
            to_coefficient(integer_part) * POWERS_OF_TEN[fraction_part.size()] + to_coefficient(fraction_part);
        return Decimal(negative, coefficient, exponent);
    }
    std::string digits;
    digits.reserve(significant);
    digits.append(integer.substr(integer_zeros));
    digits.append(fraction.substr(fraction_zeros));
    return Decimal(negative, std::move(digits), exponent);
}

Decimal Decimal::operator+(const Decimal& other) const {
    return _add(*this, other, false);
}

Decimal Decimal::operator-(const Decimal& other) const {
    return _add(*this, other, true);
}

Decimal& Decimal::operator+=(const Decimal& other) {
    // The usual step of a sum of amounts: the same sign and exponent, and a coefficient
    // that stays within the precision, which _add would give back unchanged in form.
    if (digits_.empty() && other.digits_.empty() && negative_ == other.negative_ && exponent_ == other.exponent_ &&
        exponent_ >= ETINY && exponent_ <= ETOP && small_ < POWERS_OF_TEN[PRECISION] &&
        other.small_ < POWERS_OF_TEN[PRECISION] && small_ + other.small_ < POWERS_OF_TEN[PRECISION]) {
        small_ += other.small_;
        return *this;
    }
    // Adding a zero of the same or a coarser scale to a value other than zero, as the
    // empty side of a posting is: the value stays as it is.
    if (digits_.empty() && other.digits_.empty() && other.small_ == 0 && !other.negative_ &&
        other.exponent_ >= exponent_ && small_ != 0 && small_ < POWERS_OF_TEN[PRECISION] && exponent_ >= ETINY &&
        exponent_ <= ETOP) {
        return *this;
    }
    return *this = _add(*this, other, false);
}

Decimal& Decimal::operator-=(const Decimal& other) {
    return *this = _add(*this, other, true);
}

Decimal Decimal::abs() const {
    return digits_.empty() ? _finish(false, small_, exponent_) : _finish_digits(false, digits_, exponent_);
}

Decimal Decimal::negated() const {
    Decimal copy = *this;
    copy.negative_ = !negative_;
    return copy;
}

std::strong_ordering Decimal::compare(const Decimal& other) const {
    const int sign = is_zero() ? 0 : (negative_ ? -1 : 1);
    const int other_sign = other.is_zero() ? 0 : (other.negative_ ? -1 : 1);
    if (sign != other_sign || sign == 0) {
        return sign <=> other_sign;
    }
    const std::strong_ordering magnitude = _compare_magnitude(other);
    return sign > 0 ? magnitude : 0 <=> magnitude;
}

std::string Decimal::to_string() const {
    char buffer[DIGIT_BUFFER_SIZE];
    const std::string_view digits = _digit_view(buffer);
    const auto count = static_cast<std::int64_t>(digits.size());
    const std::int64_t adjusted = exponent_ + count - 1;

    std::string text;
    if (negative_) {
        text += '-';
    }
    if (exponent_ <= 0 && adjusted >= -6) {
        // Plain notation: the point goes `count + exponent_` digits from the left.
        const std::int64_t point = count + exponent_;
        if (exponent_ == 0) {
            text += digits;
        } else if (point > 0) {
            text += digits.substr(0, static_cast<std::size_t>(point));
            text += '.';
            text += digits.substr(static_cast<std::size_t>(point));
        } else {
            text += "0.";
            text.append(static_cast<std::size_t>(-point), '0');
            text += digits;
        }
        return text;
    }
    text += digits[0];
    if (digits.size() > 1) {
        text += '.';
        text += digits.substr(1);
    }
    text += adjusted >= 0 ? "E+" : "E-";
    text += std::to_string(adjusted >= 0 ? adjusted : -adjusted);
    return text;
}

Decimal Decimal::_add(const Decimal& a, const Decimal& b, bool negate_b) {
    const bool b_negative = b.negative_ != negate_b;
    if (a.digits_.empty() && b.digits_.empty()) {
        if (std::optional<Decimal> sum = _add_small(a, b, b_negative)) {
            return *sum;
        }
    }
    return _add_digits(a, b, b_negative);
}

// The common case: both coefficients stay below 10^37 once aligned on the smaller
// exponent, so the exact sum fits a Coefficient with room for the rounding.
std::optional<Decimal> Decimal::_add_small(const Decimal& a, const Decimal& b, bool b_negative) {
    constexpr int LIMIT_DIGITS = 37;
    const bool a_is_high = a.exponent_ >= b.exponent_;
    const Decimal& high = a_is_high ? a : b;
    const Decimal& low = a_is_high ? b : a;
    const bool high_negative = a_is_high ? a.negative_ : b_negative;
    const bool low_negative = a_is_high ? b_negative : a.negative_;
    const std::int64_t shift = high.exponent_ - low.exponent_;

    if (low.small_ >= POWERS_OF_TEN[LIMIT_DIGITS]) {
        return std::nullopt;
    }
    Coefficient high_aligned = 0;
    if (high.small_ != 0) {
        if (shift >= LIMIT_DIGITS || high.small_ >= POWERS_OF_TEN[LIMIT_DIGITS - shift]) {
            return std::nullopt;
        }
        high_aligned = high.small_ * POWERS_OF_TEN[shift];
    }

    Coefficient sum = 0;
    bool negative = false;
    if (high_negative == low_negative) {
        sum = high_aligned + low.small_;
        negative = high_negative;
    } else if (high_aligned >= low.small_) {
        sum = high_aligned - low.small_;
        negative = high_negative;
    } else {
        sum = low.small_ - high_aligned;
        negative = low_negative;
    }
    if (sum == 0) {
        // An exact zero sum is -0 only when both operands are negative.
        negative = a.negative_ && b_negative;
    }
    return _finish(negative, sum, low.exponent_);
}

// Any operands, on digit strings. The work stays linear in the operands' lengths
// however far apart their exponents are.
Decimal Decimal::_add_digits(const Decimal& a, const Decimal& b, bool b_negative) {
    const std::int64_t ideal_exponent = std::min(a.exponent_, b.exponent_);
    if (a.is_zero() && b.is_zero()) {
        return _finish(a.negative_ && b_negative, 0, ideal_exponent);
    }
    if (a.is_zero() || b.is_zero()) {
        // x + 0 is x at the ideal exponent, but zeros more than 29 places below x's
        // own exponent would all be rounded away, so they are not written at all.
        const Decimal& x = a.is_zero() ? b : a;
        const bool x_negative = a.is_zero() ? b_negative : a.negative_;
        const std::int64_t exponent = std::max(ideal_exponent, x.exponent_ - PRECISION - 1);
        std::string digits = x._digits();
        digits.append(static_cast<std::size_t>(x.exponent_ - exponent), '0');
        return _finish_digits(x_negative, digits, exponent);
    }

    const bool a_is_high = a.exponent_ >= b.exponent_;
    const Decimal& high = a_is_high ? a : b;
    const Decimal& low = a_is_high ? b : a;
    const bool high_negative = a_is_high ? a.negative_ : b_negative;
    const bool low_negative = a_is_high ? b_negative : a.negative_;
    std::string high_digits = high._digits();
    std::string low_digits = low._digits();
    std::int64_t low_exponent = low.exponent_;

    // A low operand lying wholly below `sticky_exponent` is below both the last digit
    // of the high one and the rounding position of the result: it can only tip the
    // rounding, and 10^sticky_exponent tips it the same way with a short alignment.
    const auto high_count = static_cast<std::int64_t>(high_digits.size());
    const std::int64_t sticky_exponent = high.exponent_ + std::min<std::int64_t>(-1, high_count - PRECISION - 2);
    if (low_exponent + static_cast<std::int64_t>(low_digits.size()) - 1 < sticky_exponent) {
        low_digits.assign(1, '1');
        low_exponent = sticky_exponent;
    }
    high_digits.append(static_cast<std::size_t>(high.exponent_ - low_exponent), '0');

    if (high_negative == low_negative) {
        return _finish_digits(high_negative, add_digits(high_digits, low_digits), low_exponent);
    }
    const std::strong_ordering order = compare_digits(high_digits, low_digits);
    if (order == 0) {
        return _finish(false, 0, ideal_exponent);
    }
    return order > 0 ? _finish_digits(high_negative, subtract_digits(high_digits, low_digits), low_exponent)
                     : _finish_digits(low_negative, subtract_digits(low_digits, high_digits), low_exponent);
}

// Rounds an exact result of at most 38 digits to the context: 28 digits, no
// exponent below Etiny, overflow above Emax; a zero's exponent is clamped.
Decimal Decimal::_finish(bool negative, Coefficient coefficient, std::int64_t exponent) {
    if (coefficient == 0) {
        return Decimal(negative, Coefficient{0}, std::clamp(exponent, ETINY, EMAX));
    }
    if (coefficient < POWERS_OF_TEN[PRECISION] && exponent >= ETINY && exponent <= ETOP) {
        return Decimal(negative, coefficient, exponent);  // the usual case: nothing to round or check
    }
    const std::int64_t count = digit_count(coefficient);
    if (exponent + count - 1 > EMAX) {
        throw DecimalOverflow("above Emax");
    }
    const std::int64_t rounded_exponent = std::max(exponent + count - PRECISION, ETINY);
    if (exponent >= rounded_exponent) {
        return Decimal(negative, coefficient, exponent);
    }
    const std::int64_t dropped = rounded_exponent - exponent;
    if (dropped > count) {
        return _round(negative, 0, 0, true, rounded_exponent);
    }
    const Coefficient unit = POWERS_OF_TEN[dropped - 1];
    const int first_dropped = static_cast<int>(coefficient / unit % 10);
    return _round(negative, coefficient / unit / 10, first_dropped, coefficient % unit != 0, rounded_exponent);
}

// As _finish, for an exact result of any length.
Decimal Decimal::_finish_digits(bool negative, std::string_view all_digits, std::int64_t exponent) {
    const std::string_view digits = without_leading_zeros(all_digits);
    if (digits.size() <= SMALL_DIGITS) {
        return _finish(negative, to_coefficient(digits), exponent);
    }
    const auto count = static_cast<std::int64_t>(digits.size());
    if (exponent + count - 1 > EMAX) {
        throw DecimalOverflow("above Emax");
    }
    // More than 28 digits: the result is always rounded.
    const std::int64_t rounded_exponent = std::max(exponent + count - PRECISION, ETINY);
    const std::int64_t dropped = rounded_exponent - exponent;
    if (dropped > count) {
        return _round(negative, 0, 0, true, rounded_exponent);
    }
    const auto kept = static_cast<std::size_t>(count - dropped);
    const bool rest_nonzero = digits.find_first_not_of('0', kept + 1) != std::string_view::npos;
    return _round(negative, to_coefficient(digits.substr(0, kept)), digits[kept] - '0', rest_nonzero,
                  rounded_exponent);
}

// Half to even: `kept` grows by one when the dropped part is above half a unit, or
// exactly half and `kept` is odd. A carry to 29 digits moves the exponent up.
Decimal Decimal::_round(bool negative, Coefficient kept, int first_dropped, bool rest_nonzero,
                        std::int64_t exponent) {
    const bool up = first_dropped > 5 || (first_dropped == 5 && (rest_nonzero || kept % 2 == 1));
    if (up && ++kept == POWERS_OF_TEN[PRECISION]) {
        kept /= 10;
        ++exponent;
    }
    if (exponent > ETOP) {
        throw DecimalOverflow("above Emax");
    }
    return Decimal(negative, kept, exponent);
}

std::string_view Decimal::_digit_view(char* buffer) const {
    if (!digits_.empty()) {
        return digits_;
    }
    char* end = buffer + DIGIT_BUFFER_SIZE;
    char* start = write_digits(small_, end);
    return std::string_view(start, static_cast<std::size_t>(end - start));
}

std::string Decimal::_digits() const {
    char buffer[DIGIT_BUFFER_SIZE];
    return std::string(_digit_view(buffer));
}

std::int64_t Decimal::_digit_count() const {
    return digits_.empty() ? digit_count(small_) : static_cast<std::int64_t>(digits_.size());
}

// Order of the absolute values of two nonzero numbers.
std::strong_ordering Decimal::_compare_magnitude(const Decimal& other) const {
    const std::int64_t adjusted = exponent_ + _digit_count() - 1;
    const std::int64_t other_adjusted = other.exponent_ + other._digit_count() - 1;
    if (adjusted != other_adjusted) {
        return adjusted <=> other_adjusted;
    }
    if (digits_.empty() && other.digits_.empty()) {
        // Same leading position: the one with the larger exponent has that many fewer
        // digits, so scaling it up still fits.
        if (exponent_ >= other.exponent_) {
            return small_ * POWERS_OF_TEN[exponent_ - other.exponent_] <=> other.small_;
        }
        return small_ <=> other.small_ * POWERS_OF_TEN[other.exponent_ - exponent_];
    }
    // Same leading position: digit by digit, the shorter one continued with zeros.
    char buffer[DIGIT_BUFFER_SIZE];
    char other_buffer[DIGIT_BUFFER_SIZE];
    const std::string_view digits = _digit_view(buffer);
    const std::string_view other_digits = other._digit_view(other_buffer);
    const std::size_t length = std::max(digits.size(), other_digits.size());
    for (std::size_t i = 0; i < length; ++i) {
        const char digit = i < digits.size() ? digits[i] : '0';
        const char other_digit = i < other_digits.size() ? other_digits[i] : '0';
        if (digit != other_digit) {
            return digit <=> other_digit;
        }
    }
    return std::strong_ordering::equal;
}

}  // namespace veltrona::platform
