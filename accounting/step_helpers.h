#pragma once
// Small helpers that every step of the accounting audit uses.

#include "model/result.h"
#include "platform/decimal.h"

#include <cstdint>

namespace veltrona::accounting {

// True when a and b differ by strictly more than the tolerance.
inline bool differs(const platform::Decimal& a, const platform::Decimal& b, const platform::Decimal& tolerance) {
    return (a - b).abs() > tolerance;
}

// Adds 1 to a counter of the `accounting` map, inserting it with 1 when it is absent.
inline void count_up(core::Json& accounting, const char* key) {
    core::Json& value = accounting[key];
    value = value.is_number_integer() ? value.get<std::int64_t>() + 1 : std::int64_t{1};
}

}  // namespace veltrona::accounting
