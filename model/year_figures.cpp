#include "model/year_figures.h"

#include <cstdlib>
#include <string_view>

namespace veltrona::core {

platform::Decimal AccountFigures::amount(AmountField field) const {
    const std::int64_t value = cents[static_cast<std::size_t>(field)];
    const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    digits.insert(digits.size() - 2, 1, '.');
    return *platform::Decimal::parse((value < 0 ? "-" : "") + digits);
}

std::optional<std::int64_t> cents_of(const platform::Decimal& amount) {
    // The plain form has the value's own scale; an exponent form means more than fits.
    const std::string text = amount.to_string();
    std::string_view rest = text;
    const bool negative = !rest.empty() && rest.front() == '-';
    if (negative) rest.remove_prefix(1);
    const std::size_t point = rest.find('.');
    const std::string_view whole = rest.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : rest.substr(point + 1);
    if (whole.empty() || whole.size() + 2 > 18 || fraction.size() > 2 ||
        whole.find_first_not_of("0123456789") != std::string_view::npos ||
        fraction.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::int64_t value = 0;
    for (char digit : whole) value = value * 10 + (digit - '0');
    for (std::size_t i = 0; i < 2; ++i) value = value * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    return negative ? -value : value;
}

}  // namespace veltrona::core
