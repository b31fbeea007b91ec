#pragma once
// Amounts written the Polish way for people: thousands apart by a space, a decimal comma.

#include "platform/decimal.h"

#include <string>

namespace veltrona::platform {

// "12 345,60", "-8 610,00": the amount as written in Polish, its scale kept.
std::string polish_amount(const Decimal& amount);

}  // namespace veltrona::platform
