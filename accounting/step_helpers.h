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

// The audit's figures of `result`, started when a step runs on its own.
inline model::AuditFigures& figures_of(model::FileResult& result) {
    return result.audit ? *result.audit : result.audit.emplace();
}

// Adds 1 to a counter that appears with its first count.
inline void count_up(std::optional<std::int64_t>& counter) {
    counter = counter.value_or(0) + 1;
}

}  // namespace veltrona::accounting
