#pragma once
// Reading the user's control CSV files: a small strict streaming reader (UTF-8, optional
// byte-order mark, separator taken from the first line, double-quote quoting) and the
// reading of control amounts written the Polish way ("1 234,56").

#include "platform/decimal.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace veltrona::accounting {

// A control file that cannot be opened or read. what() is the operating system's wording
// naming the file as the caller passed it: "[Errno 2] No such file or directory: 'mapa.csv'".
class ControlFileError : public std::system_error {
public:
    ControlFileError(int error_number, const std::filesystem::path& path);
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

// One data line of a control file: every header column (name trimmed and lower-cased) with
// its trimmed cell, a cell missing at the end of a short line being empty.
class ControlRecord {
public:
    ControlRecord(std::shared_ptr<const std::vector<std::string>> names, std::size_t row, std::string cells,
                  std::vector<std::uint32_t> cell_ends);

    // The header is row 1; blank lines take no number, a record over several lines takes one.
    std::size_t row() const { return row_; }
    const std::vector<std::string>& names() const { return *names_; }
    // The cell of a header column; throws std::out_of_range for a name the header lacks.
    std::string_view cell(std::string_view name) const;
    std::string_view cell(std::size_t column) const;

private:
    std::shared_ptr<const std::vector<std::string>> names_;  // shared by all records of a file
    std::size_t row_;
    std::string cells_;                     // the trimmed cells one after another
    std::vector<std::uint32_t> cell_ends_;  // end of each stored cell; later cells are empty
};

// Bounds that keep an absurd file from taking unbounded memory; each one exceeded fails
// with an OptionsError naming the file (and the row where there is one).
struct CsvLimits {
    std::size_t max_cell_bytes = std::size_t{1} << 20;    // one cell, as written, quotes excluded
    std::size_t max_record_bytes = std::size_t{4} << 20;  // one record with its separators and quotes
    std::uint64_t max_file_bytes = std::uint64_t{16} << 20;
    std::size_t max_records = 1'000'000;  // numbered rows after the header, dropped ones included
};

// Reads a control CSV file whose header must hold both `required` names. Throws OptionsError
// with the finished message (empty first line, bad header, too many cells, text that is not
// UTF-8, a limit exceeded) or ControlFileError when the file cannot be opened or read.
// Problems are reported in file order: the first one met while reading wins.
std::vector<ControlRecord> csv_records(const std::filesystem::path& path,
                                        const std::pair<std::string, std::string>& required,
                                        const CsvLimits& limits = {});

// An amount of a control file: spaces and no-break spaces removed, a comma read as the
// decimal point. Throws OptionsError "Nieprawidlowa kwota w pliku kontrolnym: {raw quoted}".
platform::Decimal import_number(std::string_view raw);

}  // namespace veltrona::accounting
