#pragma once
// A workbook written by libxlsxwriter in its constant-memory mode: each sheet's rows go to a
// temporary file as they are written, so the number of rows costs no memory. Rows are written
// in order, sheet after sheet. A table is a sheet with a header row that stays in view and an
// autofilter over its rows; a table longer than a sheet goes on in a sheet of its own.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace veltrona::outputs {

// A failure of the workbook library; the text says in Polish what failed, e.g. "zabrakło
// pamięci (libxlsxwriter)."
class XlsxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class XlsxBook {
public:
    // Creates the file `file_name` (plain ASCII) in the existing folder `scratch`, where the
    // library's temporary files go too. Throws XlsxError.
    XlsxBook(const std::filesystem::path& scratch, const std::string& file_name);
    ~XlsxBook();
    XlsxBook(const XlsxBook&) = delete;
    XlsxBook& operator=(const XlsxBook&) = delete;

    lxw_worksheet* add_sheet(const std::string& name);  // throws XlsxError
    // Writes the file; the book takes no more sheets or rows. Throws XlsxError.
    void close();

    lxw_format* title_format() const { return title_; }
    lxw_format* header_format() const { return header_; }
    lxw_format* amount_format() const { return amount_; }
    lxw_format* count_format() const { return count_; }

private:
    lxw_workbook* book_ = nullptr;
    lxw_format* title_ = nullptr;
    lxw_format* header_ = nullptr;
    lxw_format* amount_ = nullptr;
    lxw_format* count_ = nullptr;
};

// The value of a cell: nothing, a text, an amount (shown with two decimal places and thousands
// apart), a count (thousands apart) or a plain whole number (a line, a file's number).
struct Amount {
    double value;
};
struct Count {
    std::int64_t value;
};
struct Whole {
    std::int64_t value;
};
using Cell = std::variant<std::monostate, std::string, Amount, Count, Whole>;

// An amount in decimal text form as a number; any other text (or a number a double cannot
// hold) as the text itself.
Cell amount_cell(const std::string& text);
Cell line_cell(const std::optional<long>& line);

struct Column {
    std::string title;
    double width;
};

class XlsxTable {
public:
    // `preamble`: lines above the header row (a title first, in bold). `rows_per_sheet`
    // counts every row of a sheet, the header and the preamble included; at most the
    // sheet's own limit.
    XlsxTable(XlsxBook& book, std::string name, std::vector<Column> columns, std::vector<std::string> preamble = {},
              std::uint32_t rows_per_sheet = 0);
    // Throws XlsxError.
    void add_row(const std::vector<Cell>& cells);
    // Sets the autofilter of the last sheet; the table takes no more rows.
    void finish();

private:
    void start_sheet();
    void finish_sheet();
    void write(std::uint32_t row, std::uint16_t column, const Cell& cell);

    XlsxBook& book_;
    std::string name_;
    std::vector<Column> columns_;
    std::vector<std::string> preamble_;
    std::uint32_t rows_per_sheet_;
    int sheets_ = 0;
    lxw_worksheet* sheet_ = nullptr;
    std::uint32_t header_row_ = 0;
    std::uint32_t next_row_ = 0;
};

}  // namespace veltrona::outputs
