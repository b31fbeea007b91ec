#pragma once
// Deterministic mutants of valid JPK_KR_PD documents for comparing verdicts: records deleted,
// duplicated, swapped, moved, renamed or put in another namespace; values at the facet
// boundaries and near misses of the enumerations and patterns; attributes added and removed.

#include <cstdint>
#include <string>
#include <string_view>

namespace veltrona::testing {

// Mutant number `index` of `document` (1 to 3 changes); the same arguments give the same mutant.
std::string jpk_mutant(std::string_view document, std::uint64_t index);

}  // namespace veltrona::testing
