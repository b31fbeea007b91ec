#pragma once
// Contractors (Kontrahent): repeated records and incomplete tax data.

#include "model/result.h"

#include "model/element.h"

#include <cstdint>
#include <string>
#include <unordered_set>

namespace veltrona::extra_checks::detail {

class ContractorChecks {
public:
    // Counts a repeat of an earlier (T_1, T_2, T_3) and warns when only one of the
    // country code T_2 and the tax number T_3 is given.
    void check(model::Element contractor, model::FileResult& result);

    // Contractor elements whose (T_1, T_2, T_3) equals that of an earlier one.
    std::int64_t repeated_records() const { return repeated_records_; }

private:
    std::unordered_set<std::string> seen_triples_;
    std::int64_t repeated_records_ = 0;
};

}  // namespace veltrona::extra_checks::detail
