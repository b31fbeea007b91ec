/*
 * Exports the results of a run as a workbook with one table per subject, then copies the finished
 * file to the user's destination. The writers run one after another on a shared book, and each
 * goes through the results in the same order, counting files from 1, so a file number means the
 * same file on every sheet. Texts that stand for amounts are turned into numbers on the way to the
 * cells. The book must be closed before the copy, since closing is what produces the file.
 */
#include "outputs/xlsx_workbook.h"

#include "model/constants.h"
#include "outputs/report_format.h"
#include "outputs/report_summary.h"
#include "outputs/xlsx_table.h"
#include "platform/local_time.h"
#include "platform/output_file.h"
#include "platform/own_temporary_folder.h"
#include "platform/temp_folder.h"
#include "platform/utf8_path.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <vector>

namespace veltrona::outputs {
namespace {

namespace fs = std::filesystem;

// Every table after the summary starts with the file each row belongs to.
const Column FILE_NUMBER = {"Nr pliku", 9};
const Column FILE_NAME = {"Plik XML", 28};

// Works as a pair with row_of: this puts two columns in front of the headings, and row_of puts two
// cells in front of the values. A change to one without the other would shift the values under the
// wrong headings.
std::vector<Column> with_file(std::vector<Column> columns) {
    columns.insert(columns.begin(), {FILE_NUMBER, FILE_NAME});
    return columns;
}

// Only the base name is repeated here; the full path stands once, in the last column of the
// summary.
std::vector<Cell> row_of(std::int64_t number, const model::FileResult& result, std::vector<Cell> cells) {
    cells.insert(cells.begin(), {Whole{number}, base_name(result.filename)});
    return cells;
}

// The calendar counts months from 0 and years from 1900, hence the additions: day 5, month 2, year
// 124, 7:09 gives "05.03.2024 o 07:09".
std::string local_time_text(std::chrono::system_clock::time_point moment) {
    const std::tm local = platform::local_calendar(std::chrono::system_clock::to_time_t(moment));
    char text[64];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d o %02d:%02d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900, local.tm_hour, local.tm_min);
    return text;
}

// Writes one row per file. What concerns the whole run goes into the three preamble lines, which
// put the header in the sheet's fifth row. This table has its own number and name columns, so it
// doesn't use with_file and row_of.
void write_summary(XlsxBook& book, const ResultRefs& results, const RunDescription& run, std::uint32_t limit) {
    std::vector<std::string> preamble = {
        "Weryfikacja JPK_KR_PD – " + std::string(model::APP_NAME) + " " + std::string(model::APP_VERSION),
        schema_sentence(run),
        "Skoroszyt sporządzono " + local_time_text(std::chrono::system_clock::now()) + " (czas lokalny).",
    };
    XlsxTable table(book, "Podsumowanie",
                    {{"Nr", 5},
                     {"Plik XML", 28},
                     {"Wynik", 14},
                     {"XSD", 15},
                     {"Błędy", 9},
                     {"Ostrzeżenia", 12},
                     {"Ustalenia", 11},
                     {"Rozbieżności uzgodnień", 12},
                     {"Ocena", 60},
                     {"Podatnik", 30},
                     {"NIP", 13},
                     {"Okres", 24},
                     {"Urząd skarbowy", 30},
                     {"Cel złożenia", 26},
                     {"Rozmiar pliku", 12},
                     {"Obroty dziennika (zł)", 20},
                     {"Ścieżka", 50}},
                    std::move(preamble), limit);
    std::int64_t number = 0;
    for (const model::FileResult& result : results) {
        const SummaryFacts facts = summary_facts(result);
        // The decimal passes through its text form so that amount_cell can make it a formatted
        // number. A file without a turnover gets an empty cell, which differs from a turnover of
        // zero.
        const Cell turnover = facts.journal_turnover ? amount_cell(facts.journal_turnover->to_string()) : Cell{};
        // The values must keep the order of the headings above, as add_row places them by position
        // alone. The tax number stays text, so its digits are shown as they were given.
        table.add_row({Whole{++number}, base_name(result.filename), model::status_text(result.status()),
                       std::string(section_xsd_word(result.xsd_valid)), Count{result.errors()},
                       Count{result.warnings()}, Count{result.issues_total()}, Count{result.reconciliation_total()},
                       verdict_sentence(result), facts.taxpayer, facts.nip, facts.period, facts.tax_office,
                       facts.purpose, facts.file_size, turnover, result.filename});
    }
    // The table has no destructor that would do this: without the call the last sheet would lack
    // its autofilter.
    table.finish();
}

// A file with no findings gets no row here, yet the summary still lists it.
void write_findings(XlsxBook& book, const ResultRefs& results, std::uint32_t limit) {
    XlsxTable table(book, "Ustalenia",
                    with_file({{"Poziom", 13},
                               {"Kategoria", 20},
                               {"Kod", 28},
                               {"Opis", 80},
                               {"Miejsce", 40},
                               {"Wiersz", 9},
                               {"Kolumna", 9},
                               {"Wartość w XML", 24},
                               {"Konto", 14},
                               {"Nazwa konta", 28},
                               {"Komunikat techniczny", 50}}),
                    {}, limit);
    std::int64_t number = 0;
    for (const model::FileResult& result : results) {
        // Counted outside the loop over findings, so a file without any still uses up its number:
        // when file 1 has none, the rows of file 2 still say 2.
        ++number;
        // The loop's condition fetches the next finding and ends when there is none, so only one
        // finding is held at a time.
        for (auto issues = result.iter_all_issues(); auto issue = issues.next();) {
            // The path of the field is the more exact place; the finding's general path stands in
            // when it is empty.
            std::string place = !issue->field_path.empty() ? issue->field_path : issue->path;
            table.add_row(row_of(number, result,
                                 {model::level_text(issue->level), issue->category, issue->code, issue->message,
                                  std::move(place), line_cell(issue->line), line_cell(issue->column),
                                  issue->field_value ? Cell{*issue->field_value} : Cell{}, issue->account_number,
                                  issue->account_name, issue->technical}));
        }
    }
    table.finish();
}

// Rows keep the order that findings_by_category returns, separately for each file, so a category
// found in two files has two rows. Errors and warnings are separate counts and are not added up
// here.
void write_categories(XlsxBook& book, const ResultRefs& results, std::uint32_t limit) {
    XlsxTable table(book, "Ustalenia według kategorii",
                    with_file({{"Kategoria", 28}, {"Błędy", 10}, {"Ostrzeżenia", 12}}), {}, limit);
    std::int64_t number = 0;
    for (const model::FileResult& result : results) {
        ++number;
        for (const CategoryCount& row : findings_by_category(result))
            table.add_row(row_of(number, result, {row.category, Count{row.errors}, Count{row.warnings}}));
    }
    table.finish();
}

// Every account of each file's chart with what the audit recomputed for it, in document order.
void write_chart(XlsxBook& book, const ResultRefs& results, std::uint32_t limit) {
    // The 23 headings fall into four runs that the cells below must follow: seven texts, eight
    // amounts from the file (S_4 to S_11), seven recomputed amounts and the line.
    XlsxTable table(book, "Plan kont",
                    with_file({{"Konto (S_1)", 14},
                               {"Nazwa konta (S_2)", 32},
                               {"Konto nadrzędne (S_3)", 14},
                               {"Konto końcowe", 10},
                               {"Znacznik S_12_1", 14},
                               {"Znacznik S_12_2", 14},
                               {"Znacznik S_12_3", 14},
                               {"BO Wn (S_4)", 18},
                               {"BO Ma (S_5)", 18},
                               {"Obroty Wn (S_6)", 18},
                               {"Obroty Ma (S_7)", 18},
                               {"Obroty narastająco Wn (S_8)", 18},
                               {"Obroty narastająco Ma (S_9)", 18},
                               {"Saldo Wn (S_10)", 18},
                               {"Saldo Ma (S_11)", 18},
                               {"Wn z zapisów", 18},
                               {"Ma z zapisów", 18},
                               {"Różnica S_6", 18},
                               {"Różnica S_7", 18},
                               {"Saldo netto w XML (S_10-S_11)", 18},
                               {"Saldo netto wyliczone (BO + obroty narastająco)", 18},
                               {"Różnica salda", 18},
                               {"Wiersz", 9}}),
                    {}, limit);
    std::int64_t number = 0;
    for (const model::FileResult& result : results) {
        ++number;
        for (auto rows = result.chart.rows(); auto row = rows.next();) {
            // Account codes stay texts on purpose of the cell type: through amount_cell a code
            // such as "010" would turn into the number 10.
            std::vector<Cell> cells = {row->code,   row->name,   row->parent, std::string(row->leaf ? "TAK" : "NIE"),
                                       row->mark,   row->mark_2, row->mark_pd};
            // The loop sets no count of its own. The amounts must be eight and in the order S_4 to
            // S_11, or the recomputed figures after them would land under other headings.
            for (const std::string& amount : row->in_file) cells.push_back(amount_cell(amount));
            // Pointers keep the list from copying seven strings for each account. Their order is
            // that of the headings from "Wn z zapisów" to "Różnica salda".
            for (const std::string* amount : {&row->debit_postings, &row->credit_postings, &row->debit_difference,
                                              &row->credit_difference, &row->balance_in_file, &row->balance_computed,
                                              &row->balance_difference})
                cells.push_back(amount_cell(*amount));
            cells.push_back(line_cell(row->line));
            table.add_row(row_of(number, result, std::move(cells)));
        }
    }
    table.finish();
}

// The amounts of the chart of accounts that differ from what the audit recomputed.
void write_reconciliation(XlsxBook& book, const ResultRefs& results, std::uint32_t limit) {
    // One row stands for one compared field, so an account that differs in two fields takes two
    // rows. The line number comes from the same record as the amounts.
    XlsxTable table(book, "Uzgodnienia ZOiS",
                    with_file({{"Konto", 14},
                               {"Test", 40},
                               {"Pole", 10},
                               {"W XML", 18},
                               {"Wyliczono", 18},
                               {"Różnica", 18},
                               {"Wiersz", 9}}),
                    {}, limit);
    std::int64_t number = 0;
    for (const model::FileResult& result : results) {
        ++number;
        // An amount that can't be read as a number is shown as its text, so an odd value from the
        // file remains visible instead of becoming zero.
        for (auto rows = result.iter_all_reconciliation(); auto row = rows.next();)
            table.add_row(row_of(number, result,
                                 {row->account, row->test, row->field, amount_cell(row->in_file),
                                  amount_cell(row->computed), amount_cell(row->difference), line_cell(row->line)}));
    }
    table.finish();
}

// The answer in the last column comes from the stored flag. It is not worked out again from the
// two cells, whose values may have been rounded on becoming doubles.
void write_control_sums(XlsxBook& book, const ResultRefs& results, std::uint32_t limit) {
    XlsxTable table(book, "Kontrole sum",
                    with_file({{"Pole", 8}, {"W XML", 20}, {"Wyliczono", 20}, {"Zgodność", 10}}), {}, limit);
    std::int64_t number = 0;
    for (const model::FileResult& result : results) {
        ++number;
        for (const model::ControlSum& sum : result.control_sums)
            table.add_row(row_of(number, result,
                                 {sum.field, amount_cell(sum.declared), amount_cell(sum.computed),
                                  std::string(sum.matches ? "TAK" : "NIE")}));
    }
    table.finish();
}

// The audit's counters under the report's labels: the key with blanks for "_".
void write_audit_figures(XlsxBook& book, const ResultRefs& results, std::uint32_t limit) {
    XlsxTable table(book, "Audyt księgowy", with_file({{"Pozycja", 34}, {"Wartość", 40}}), {}, limit);
    std::int64_t number = 0;
    for (const model::FileResult& result : results) {
        ++number;
        // Kept in a variable because items() only refers to the object: iterating over a temporary
        // would leave the loop with a destroyed one.
        const model::Json figures = result.accounting_json();
        for (const auto& [key, value] : figures.items()) {
            std::string label = key;
            // Only the copy is changed, for display: a key like "rows_read" would appear as "rows
            // read".
            std::replace(label.begin(), label.end(), '_', ' ');
            // Integers become counts that a spreadsheet can add up. Other values, fractions
            // included, are written as the text from display_value.
            const Cell shown = value.is_number_integer() ? Cell{Count{value.get<std::int64_t>()}} : Cell{display_value(value)};
            table.add_row(row_of(number, result, {std::move(label), shown}));
        }
    }
    table.finish();
}

// Gives one row per entry of the file's tax summary. The comparison is a ready text, while
// turnover, the file's amount and the difference become numbers when they parse.
void write_tax_summary(XlsxBook& book, const ResultRefs& results, std::uint32_t limit) {
    XlsxTable table(book, "Znaczniki PD i RPD",
                    with_file({{"PD", 8},
                               {"RPD", 8},
                               {"Liczba kont", 12},
                               {"Obroty netto", 18},
                               {"RPD XML", 18},
                               {"Porównanie", 24},
                               {"Różnica", 18}}),
                    {}, limit);
    std::int64_t number = 0;
    for (const model::FileResult& result : results) {
        ++number;
        for (const model::TaxSummaryRow& row : result.tax_summary)
            table.add_row(row_of(number, result,
                                 {row.mark, row.rpd_field, Count{row.accounts}, amount_cell(row.net_turnover),
                                  amount_cell(row.rpd), row.comparison, amount_cell(row.difference)}));
    }
    table.finish();
}

// The finished workbook's bytes into the user's file.
void copy_into(const fs::path& workbook, const fs::path& destination) {
    // The destination is replaced only by commit() at the end. An exception before that leaves the
    // user's earlier file as it was.
    platform::OutputFile file(destination);
    std::ifstream in(workbook, std::ios::binary);
    // A stream that fails to open need not set errno, so a general input error stands in when it
    // is 0.
    if (!in) throw platform::FileError(errno != 0 ? errno : EIO, workbook);
    std::vector<char> buffer(1 << 20);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last read normally comes up short and puts the stream in a failed state, yet its
        // bytes count. A file of 2.5 MiB arrives as two full buffers and one of 524 288 bytes;
        // after an exact multiple the final read brings 0 bytes and is skipped.
        if (in.gcount() > 0) file.write(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
    }
    // The loop ends on a read error as well as at the end of the file. Without this test a
    // workbook cut short would be committed as if complete.
    if (!in.eof()) throw platform::FileError(EIO, workbook);
    file.commit();
}

}  // namespace

// A limit of 0 makes XlsxTable use the largest number of rows a sheet can have.
void write_xlsx_workbook(const ResultRefs& results, const RunDescription& run, const fs::path& destination) {
    detail::write_xlsx_workbook(results, run, destination, 0);
}

void detail::write_xlsx_workbook(const ResultRefs& results, const RunDescription& run, const fs::path& destination,
                                 std::uint32_t rows_per_sheet) {
    // The library writes the workbook and its working files into a folder of the program's
    // own, removed on every way out; the finished file then goes to the user's place as the
    // other outputs do.
    platform::OwnTemporaryFolder scratch(platform::temporary_folder(), "veltrona-xlsx-");
    const std::string workbook_name = "skoroszyt.xlsx";
    const fs::path workbook = scratch.path() / workbook_name;
    {
        // The inner block destroys the book before the copy starts. As the folder is declared
        // outside it, the book also goes first when an exception is thrown, and the folder is
        // removed after the library has let go of its files.
        XlsxBook book(scratch.path(), workbook_name);
        // The order of these calls is the order of the sheets in the workbook. Each writer
        // finishes its table before it returns, so only one table at a time writes to the book.
        write_summary(book, results, run, rows_per_sheet);
        write_findings(book, results, rows_per_sheet);
        write_categories(book, results, rows_per_sheet);
        write_chart(book, results, rows_per_sheet);
        write_reconciliation(book, results, rows_per_sheet);
        write_control_sums(book, results, rows_per_sheet);
        write_audit_figures(book, results, rows_per_sheet);
        write_tax_summary(book, results, rows_per_sheet);
        // Has to be called explicitly: the destructor only frees the workbook and writes no file,
        // so the copy below would find nothing to read. A failure here throws, and the copy is not
        // reached.
        book.close();
    }
    copy_into(workbook, destination);
}

}  // namespace veltrona::outputs
