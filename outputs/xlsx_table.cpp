/*
 * Turns typed cells into the sheets of a libxlsxwriter workbook. The book owns the library's
 * workbook and the formats that the tables share; a table borrows the book, opens its first sheet
 * at construction and moves to a further one when a row no longer fits. A table has to be finished
 * before the book is closed, because closing hands the workbook back to the library. Error codes
 * from the library's writing calls go through one check that throws, so a failed write ends the
 * export instead of leaving a gap.
 */
#include "outputs/xlsx_table.h"

#include "platform/narrow_path.h"
#include "platform/text.h"
#include "platform/utf8_path.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace veltrona::outputs {
namespace {

// A cell holds at most 32 767 characters.
constexpr std::size_t MAX_CELL_CHARACTERS = 32'000;

// Several library codes share one Polish reason. The default branch keeps the code's number and
// the library's own text, so a code without a sentence here can still be told apart.
std::string library_failure(lxw_error error) {
    std::string why;
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        why = "zabrakło pamięci";
        break;
    case LXW_ERROR_CREATING_XLSX_FILE:
        why = "nie można utworzyć pliku skoroszytu";
        break;
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        why = "nie można utworzyć lub odczytać pliku tymczasowego";
        break;
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
        why = "nie można zapisać archiwum ZIP skoroszytu (brak miejsca na dysku albo zbyt duży plik)";
        break;
    default:
        why = "błąd nr " + std::to_string(static_cast<int>(error)) + ": " + lxw_strerror(error);
    }
    return why + " (libxlsxwriter).";
}

void check(lxw_error error) {
    if (error != LXW_NO_ERROR) throw XlsxError(library_failure(error));
}

// The text as a cell can hold it: bytes that are not UTF-8 and control characters (which XML
// cannot carry) become U+FFFD, and a text too long for a cell is cut with an ellipsis.
std::string cell_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t characters = 0;
    while (!text.empty()) {
        // The count goes up before the character is copied: 32 000 characters pass, and the next
        // one is replaced by the ellipsis. The result has at most 32 001 characters, under the
        // cell's limit.
        if (++characters > MAX_CELL_CHARACTERS) {
            out += "…";
            break;
        }
        const std::size_t size = platform::utf8_char_size(text);
        const unsigned char first = static_cast<unsigned char>(text.front());
        // A size of 0 marks bytes that are not UTF-8. One byte is then dropped, otherwise the loop
        // would never advance. Tab, line feed and carriage return stay, as XML allows them.
        if (size == 0 || (first < 0x20 && first != '\t' && first != '\n' && first != '\r') || first == 0x7f) {
            out += "\uFFFD";
            text.remove_prefix(size == 0 ? 1 : size);
            continue;
        }
        out.append(text.substr(0, size));
        text.remove_prefix(size);
    }
    return out;
}

}  // namespace

// The whole text must parse, with a point as the decimal mark whatever the locale: "12.50" becomes
// 12.5, while "12,50" stops at the comma and stays text. The finiteness test is needed because
// from_chars also accepts "inf" and "nan".
Cell amount_cell(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value)) return text;
    return Amount{value};
}

Cell line_cell(const std::optional<long>& line) {
    if (!line) return std::monostate{};
    return Whole{*line};
}

XlsxBook::XlsxBook(const std::filesystem::path& scratch, const std::string& file_name) {
    // The library opens its files with the C runtime's narrow calls.
    const std::optional<std::string> folder = platform::narrow_folder_name(scratch);
    if (!folder) {
        throw XlsxError("nie można utworzyć pliku skoroszytu w folderze tymczasowym " + platform::utf8_of(scratch) +
                        " (jego nazwy nie da się podać bibliotece libxlsxwriter).");
    }
    const std::string file = *folder + "/" + file_name;  // "/" divides names on Windows too;
    lxw_workbook_options options{};
    // In this mode the library keeps only the current row in memory, so a row already left behind
    // can't be written again. Tables therefore fill their rows strictly downwards.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(folder->c_str());
    book_ = workbook_new_opt(file.c_str(), &options);
    if (book_ == nullptr) throw XlsxError(library_failure(LXW_ERROR_CREATING_XLSX_FILE));
    // The formats belong to the workbook and are freed with it; the class only keeps pointers to
    // them.
    title_ = workbook_add_format(book_);
    format_set_bold(title_);
    format_set_font_size(title_, 14);
    header_ = workbook_add_format(book_);
    format_set_bold(header_);
    format_set_bg_color(header_, 0xF0F5FA);
    format_set_bottom(header_, LXW_BORDER_THIN);
    // The file's codes are always in the English form: Excel shows "#,##0.00" with the
    // separators of the user's locale, in Polish "12 345,60".
    amount_ = workbook_add_format(book_);
    format_set_num_format(amount_, "#,##0.00");
    count_ = workbook_add_format(book_);
    format_set_num_format(count_, "#,##0");
}

// The pointer is still set only when close() was not reached, for instance after an exception. The
// workbook is then freed without being written.
XlsxBook::~XlsxBook() {
    if (book_ != nullptr) lxw_workbook_free(book_);
}

lxw_worksheet* XlsxBook::add_sheet(const std::string& name) {
    if (book_ == nullptr) throw XlsxError(library_failure(LXW_ERROR_NULL_PARAMETER_IGNORED));
    lxw_worksheet* sheet = workbook_add_worksheet(book_, name.c_str());
    if (sheet == nullptr) throw XlsxError(library_failure(LXW_ERROR_PARAMETER_VALIDATION));
    return sheet;
}

void XlsxBook::close() {
    // The library frees the book whatever the outcome.
    lxw_workbook* book = book_;
    // Cleared before the call, so that the destructor doesn't free the book a second time when
    // check throws.
    book_ = nullptr;
    check(workbook_close(book));
}

XlsxTable::XlsxTable(XlsxBook& book, std::string name, std::vector<Column> columns, std::vector<std::string> preamble,
                     std::uint32_t rows_per_sheet)
    : book_(book),
      name_(std::move(name)),
      columns_(std::move(columns)),
      preamble_(std::move(preamble)),
      rows_per_sheet_(rows_per_sheet == 0 || rows_per_sheet > LXW_ROW_MAX ? LXW_ROW_MAX : rows_per_sheet) {
    // Room for the preamble, its blank row, the header and one row at least.
    const auto least = static_cast<std::uint32_t>(preamble_.size() + (preamble_.empty() ? 0 : 1) + 2);
    // A smaller limit is raised: three preamble lines need 3 + 1 + 2 = 6 rows, so a limit of 4
    // becomes 6. Otherwise the first sheet would be left with no row under its header.
    rows_per_sheet_ = std::max(rows_per_sheet_, least);
    start_sheet();
}

// Repeats the widths, preamble and header on a continuation sheet, so it can be read alone. As the
// constructor calls this, a table without rows still gets its sheet.
void XlsxTable::start_sheet() {
    ++sheets_;
    sheet_ = book_.add_sheet(sheets_ == 1 ? name_ : name_ + " (" + std::to_string(sheets_) + ")");
    for (std::size_t column = 0; column < columns_.size(); ++column)
        check(worksheet_set_column(sheet_, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
                                   columns_[column].width, nullptr));
    std::uint32_t row = 0;
    for (const std::string& line : preamble_) {
        check(worksheet_write_string(sheet_, row, 0, cell_text(line).c_str(), row == 0 ? book_.title_format() : nullptr));
        ++row;
    }
    if (!preamble_.empty()) ++row;  // a blank row before the table
    // Rows count from 0: with three preamble lines the blank row is 3, the header 4 and the first
    // data row 5.
    header_row_ = row;
    for (std::size_t column = 0; column < columns_.size(); ++column)
        check(worksheet_write_string(sheet_, header_row_, static_cast<lxw_col_t>(column),
                                     cell_text(columns_[column].title).c_str(), book_.header_format()));
    worksheet_freeze_panes(sheet_, header_row_ + 1, 0);
    next_row_ = header_row_ + 1;
}

void XlsxTable::finish_sheet() {
    // Without data rows the filter covers the header alone. The table needs at least one column,
    // as the last column is the size less one.
    const std::uint32_t last = next_row_ > header_row_ + 1 ? next_row_ - 1 : header_row_;
    check(worksheet_autofilter(sheet_, header_row_, 0, last, static_cast<lxw_col_t>(columns_.size() - 1)));
}

void XlsxTable::add_row(const std::vector<Cell>& cells) {
    if (sheet_ == nullptr) throw XlsxError(library_failure(LXW_ERROR_NULL_PARAMETER_IGNORED));
    // Tested before writing, so a further sheet opens only when a row needs it. With a limit of 10
    // and no preamble, rows 1 to 9 hold data and the tenth data row starts the second sheet.
    if (next_row_ >= rows_per_sheet_) {
        finish_sheet();
        start_sheet();
    }
    for (std::size_t column = 0; column < cells.size(); ++column)
        write(next_row_, static_cast<std::uint16_t>(column), cells[column]);
    ++next_row_;
}

void XlsxTable::finish() {
    if (sheet_ == nullptr) return;
    finish_sheet();
    // A null sheet marks the table as finished: add_row then throws, and another finish() does
    // nothing.
    sheet_ = nullptr;
}

void XlsxTable::write(std::uint32_t row, std::uint16_t column, const Cell& cell) {
    if (const auto* text = std::get_if<std::string>(&cell)) {
        if (!text->empty()) check(worksheet_write_string(sheet_, row, column, cell_text(*text).c_str(), nullptr));
    } else if (const auto* amount = std::get_if<Amount>(&cell)) {
        check(worksheet_write_number(sheet_, row, column, amount->value, book_.amount_format()));
    } else if (const auto* count = std::get_if<Count>(&cell)) {
        check(worksheet_write_number(sheet_, row, column, static_cast<double>(count->value), book_.count_format()));
    } else if (const auto* whole = std::get_if<Whole>(&cell)) {
        check(worksheet_write_number(sheet_, row, column, static_cast<double>(whole->value), nullptr));
    }
}

}  // namespace veltrona::outputs
