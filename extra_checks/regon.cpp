#include "extra_checks/regon.h"

#include "platform/text.h"

#include <array>
#include <cstddef>

namespace veltrona::extra_checks {

namespace {

constexpr std::array<int, 8> SHORT_WEIGHTS{8, 9, 2, 3, 4, 5, 6, 7};
constexpr std::array<int, 13> LONG_WEIGHTS{2, 4, 8, 5, 0, 9, 7, 3, 6, 1, 2, 4, 8};

// Weighted sum of the leading digits modulo 11, a remainder of 10 counting as 0,
// compared with the digit that follows them.
template <std::size_t N>
bool _check_digit_matches(std::string_view digits, const std::array<int, N>& weights) {
    int sum = 0;
    for (std::size_t i = 0; i < N; ++i) sum += (digits[i] - '0') * weights[i];
    return (sum % 11) % 10 == digits[N] - '0';
}

}  // namespace

bool valid_regon(std::string_view value) {
    if (value.size() != 9 && value.size() != 14) return false;
    if (!platform::is_ascii_digits(value)) return false;
    if (value.find_first_not_of('0') == std::string_view::npos) return false;
    if (!_check_digit_matches(value, SHORT_WEIGHTS)) return false;
    return value.size() == 9 || _check_digit_matches(value, LONG_WEIGHTS);
}

}  // namespace veltrona::extra_checks
