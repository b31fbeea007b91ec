/*
 * Turns decimal amounts into whole hundredths and back without floating point. cents_of goes
 * through the text form into plain_cents, and AccountFigures::amount rebuilds a decimal from the
 * stored integer.
 */
#include "model/year_figures.h"

#include <cstdlib>
#include <string_view>

namespace veltrona::model {

platform::Decimal AccountFigures::amount(AmountField field) const {
    const std::int64_t value = cents[static_cast<std::size_t>(field)];
    // Negating in unsigned arithmetic stays defined even for the smallest int64 value, where
    // -value would overflow.
    const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    // At least three digits are needed so that one stands before the point: -5 gives "005", then
    // "0.05", then "-0.05".
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    digits.insert(digits.size() - 2, 1, '.');
    return *platform::Decimal::parse((value < 0 ? "-" : "") + digits);
}

std::optional<std::int64_t> plain_cents(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // At most 16 whole digits plus two decimals make 18, which int64 holds, so the loops below
    // cannot overflow.
    if (whole.empty() || whole.size() + 2 > 18 || fraction.size() > 2 ||
        whole.find_first_not_of("0123456789") != std::string_view::npos ||
        fraction.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::int64_t value = 0;
    for (char digit : whole) value = value * 10 + (digit - '0');
    // Missing decimals count as zeros: "1234.5" goes 1234, 12345, 123450.
    for (std::size_t i = 0; i < 2; ++i) value = value * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    return negative ? -value : value;
}

// The plain form has the value's own scale; an exponent form means more than fits.
std::optional<std::int64_t> cents_of(const platform::Decimal& amount) { return plain_cents(amount.to_string()); }

}  // namespace veltrona::model
