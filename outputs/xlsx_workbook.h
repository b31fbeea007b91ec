#pragma once
// The workbook of one validation run for a bookkeeper's spreadsheet: the files' summary, every
// finding (header row in view, autofilter), the findings by category, the chart of accounts
// with the recomputed figures, the reconciliation of the chart, the control sums, the audit's
// figures and the tax-mark summary.
// Amounts are numbers with two decimal places and thousands apart.

#include "outputs/report.h"
#include "outputs/run_description.h"

#include <chrono>
#include <cstdint>
#include <filesystem>

namespace veltrona::outputs {

// Writes the workbook into `destination` through a temporary file beside it that replaces the
// file in one rename; its missing folders are created (platform/output_file.h). Findings and
// rows are read from the results' spools one at a time and the workbook's sheets are streamed
// to disk, so a million findings take no more memory than one. A table longer than a sheet
// goes on in sheets named "{name} (2)", "{name} (3)", ...
// Throws platform::FileError or XlsxError (outputs/xlsx_table.h), the destination untouched.
void write_xlsx_workbook(const ResultRefs& results, const RunDescription& run, const std::filesystem::path& destination);

namespace detail {
// The same with at most `rows_per_sheet` rows in a sheet, header included; tests use it to
// reach a sheet's end.
void write_xlsx_workbook(const ResultRefs& results, const RunDescription& run, const std::filesystem::path& destination,
                         std::uint32_t rows_per_sheet);
}  // namespace detail

}  // namespace veltrona::outputs
