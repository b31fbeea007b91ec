#pragma once
// Writes a whole JPK_KR_PD document for measurements: header and subject, contractors,
// a three-level chart of accounts, journal entries, control sums and the income tax
// section. Without errors the document is valid against the official schema
// (schemas/jpk_kr_pd_1-1/local/Schemat_JPK_KR_PD(1)_v1-1.xsd) and every sum and balance
// in it agrees with the postings. The output is streamed: the document is never held in
// memory, only the chart of accounts is.

#include "bench/support/jpk_journal.h"
#include "bench/support/jpk_text.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace veltrona::bench {

struct GeneratorOptions {
    std::optional<std::uint64_t> target_bytes;  // add entries until the file is about this size
    std::uint64_t entries = 1000;               // used without target_bytes; at least 1
    std::uint32_t accounts = 1000;              // at least 3
    std::uint32_t contractors = 200;
    NamespaceStyle namespace_style = NamespaceStyle::prefixed;
    JournalShape journal;                       // postings per entry, seed, errors
};


struct GeneratorStatistics {
    std::uint64_t bytes = 0;
    std::uint64_t accounts = 0;
    std::uint64_t leaves = 0;
    std::uint64_t off_balance_leaves = 0;
    ControlSums sums;
    ErrorCounts errors;
    JournalVariety variety;
};

// Throws std::system_error when the file cannot be written.
GeneratorStatistics write_jpk(const GeneratorOptions& options, const std::filesystem::path& path);

// The year 2024 as consecutive files, one per path (at most 366): the days split evenly,
// each file with `options`' size or number of entries, the same chart and opening balances,
// its period's turnovers (S_6, S_7) and the year's so far (S_8, S_9), entry numbers going on
// from the file before, and control sums of its own entries.
std::vector<GeneratorStatistics> write_jpk_series(const GeneratorOptions& options,
                                                  const std::vector<std::filesystem::path>& paths);

}  // namespace veltrona::bench
