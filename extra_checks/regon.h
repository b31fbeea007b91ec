#pragma once
// The Polish business register number (REGON) of nine or fourteen digits.

#include <string_view>

namespace veltrona::extra_checks {

// Exactly 9 or 14 ASCII digits, not all zeros, with correct check digits: the ninth for
// the first nine digits and, for 14 digits, also the fourteenth.
bool valid_regon(std::string_view value);

}  // namespace veltrona::extra_checks
