#pragma once
// A file's findings as a CSV file that Excel in Polish opens as it stands: UTF-8 with a byte
// order mark, fields separated by semicolons and quoted as RFC 4180 says, lines ended by CR LF,
// a header row in Polish. The values come from taxpayers' files, so a cell that a spreadsheet
// would take for a formula (starting with = + - @, or a tab or CR) gets an apostrophe before it.

#include "model/result.h"
#include "validator/findings_view.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace veltrona::validator {

// One field as written between separators.
std::string csv_field(std::string_view value);

// Writes the findings of `result` that match `filter` to `target`, replacing it in one rename
// once everything is written (a failure leaves no part of the file). Returns the number of
// findings written. Throws platform::FileError.
std::int64_t write_findings_csv(const model::FileResult& result, const FindingFilter& filter,
                                const std::filesystem::path& target);

}  // namespace veltrona::validator
