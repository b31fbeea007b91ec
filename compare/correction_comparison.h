#pragma once
// A correction beside the file it corrects: both read once as streams, the header facts
// checked (same taxpayer, same year and period, CelZlozenia 2, made later), then accounts,
// journal entries, contractors and the control and RPD totals compared.
//
// Memory: accounts and totals are held; entries and contractors wait in memory only up to
// the budget, then go to disk in sorted runs that are merged when the two files are paired
// (compare/sorted_spill.h). An entry is known by its journal and number (D_2, D_1); where a
// file has that pair more than once, the n-th of the original (in file order) is paired with
// the n-th of the correction, and the ones left over are added or removed.

#include "model/cross_file_result.h"

#include <cstddef>
#include <filesystem>

namespace veltrona::compare {

inline constexpr const char* COMPARISON_TITLE = "Porównanie korekty z plikiem pierwotnym";

struct CompareOptions {
    // What the entries and contractors waiting to be written may take in memory, over both files.
    std::size_t memory_budget = 128u << 20;
};

// How the spills went: for tests and measurements.
struct SpillStatistics {
    std::size_t entry_runs = 0;          // runs written for both files
    std::size_t contractor_runs = 0;
    std::size_t largest_buffer_bytes = 0;  // the most one spill held in memory at once
};

// Throws std::system_error when a temporary file cannot be made or written.
model::CrossFileResult compare_correction(const std::filesystem::path& original, const std::filesystem::path& correction,
                                          const CompareOptions& options = {}, SpillStatistics* statistics = nullptr);

}  // namespace veltrona::compare
