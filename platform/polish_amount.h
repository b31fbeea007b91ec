#pragma once
// Amounts written the Polish way for people: thousands apart by a space, a decimal comma.

#include "platform/decimal.h"

#include <cstdint>
#include <string>

namespace veltrona::platform {

// "12 345,60", "-8 610,00": the amount as written in Polish, its scale kept.
std::string polish_amount(const Decimal& amount);

// "21 000", "-1 234", "999": a whole number with its thousands apart by a space.
std::string polish_count(std::int64_t count);

}  // namespace veltrona::platform
