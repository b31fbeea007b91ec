#pragma once
// One of the two files of a comparison, read once as a stream of records: its header facts,
// its accounts, control and RPD totals in memory, its journal entries and contractors
// spilled in key order.

#include "compare/record_fields.h"
#include "compare/sorted_spill.h"
#include "model/comparison.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace veltrona::compare {

struct FileSide {
    model::ComparedFile facts;
    std::optional<std::string> unreadable;  // why the file could not be read as an XML document
    std::map<std::string, RecordFields> accounts;  // by S_1, the first record of each account
    Fields control;                                 // Ctrl
    Fields rpd;                                     // RPD
    // Keys: journal (D_2), NUL, number (D_1), NUL, the entry's place in the file (8 bytes,
    // big-endian), so the entries of one journal and number follow each other in file order.
    SortedSpill entries;
    // Keys: T_1, NUL, the contractor's place in the file.
    SortedSpill contractors;
};

// Reads `path`; the entries and contractors each get half of `budget_bytes` for the
// records they hold before a run is written.
FileSide read_file_side(const std::filesystem::path& path, std::size_t budget_bytes);

// A spilled key without the record's place in the file: what pairs records of the two files.
std::string identity_of(const std::string& key);
// How a key is named to people: "SPRZ / 1" for an entry (journal / number), the T_1 of a contractor.
std::string readable_key(const std::string& key);

}  // namespace veltrona::compare
