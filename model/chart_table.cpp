/*
 * Keeps the rows of a chart in three consecutive stores: a bounded vector, a spool of text lines,
 * and a second vector for rows the spool refuses. A reader drains them in that same order, which
 * reproduces the order of adding. Spooled rows pass through the two line functions, which must
 * agree field by field.
 */
#include "model/chart_table.h"

#include "model/spool_fields.h"

#include <initializer_list>
#include <system_error>

namespace veltrona::model {

// Fields carry no names, so their order here is the format: a field added or moved must change at
// the same place in chart_row_from_line.
std::string chart_row_line(const ChartRow& row) {
    std::string line;
    for (const std::string* text : {&row.code, &row.name, &row.parent, &row.mark, &row.mark_2, &row.mark_pd})
        append_field(*text, line);
    append_field(row.leaf ? "1" : "0", line);
    for (const std::string& amount : row.in_file) append_field(amount, line);
    for (const std::string* amount : {&row.debit_postings, &row.credit_postings, &row.debit_difference,
                                      &row.credit_difference, &row.balance_in_file, &row.balance_computed,
                                      &row.balance_difference})
        append_field(*amount, line);
    append_number_field(row.line, line);
    line += '\n';
    return line;
}

ChartRow chart_row_from_line(const std::string& line) {
    SpoolFields fields(line);
    ChartRow row;
    for (std::string* text : {&row.code, &row.name, &row.parent, &row.mark, &row.mark_2, &row.mark_pd})
        *text = fields.text();
    row.leaf = fields.raw() == "1";
    for (std::string& amount : row.in_file) amount = fields.text();
    for (std::string* amount : {&row.debit_postings, &row.credit_postings, &row.debit_difference,
                                &row.credit_difference, &row.balance_in_file, &row.balance_computed,
                                &row.balance_difference})
        *amount = fields.text();
    row.line = fields.number();
    return row;
}

void ChartTable::add(ChartRow row) {
    ++size_;
    if (in_memory_.size() < MAX_CHART_ROWS_IN_MEMORY) {
        in_memory_.push_back(std::move(row));
        return;
    }
    // One failed append closes the spool for good. Were a later row spooled after one had gone to
    // after_spool_, the reader would return it too early.
    if (!spool_failed_) {
        try {
            if (!spool_) spool_ = std::make_unique<platform::Spool>();
            spool_->append(chart_row_line(row));
            return;
        } catch (const std::system_error&) {
            spool_failed_ = true;
        }
    }
    after_spool_.push_back(std::move(row));
}

// Keeps a pointer to the table, which must therefore stay in place and outlive the reader.
ChartTable::Reader::Reader(const ChartTable& table) : table_(&table) {
    if (table.spool_) spool_.emplace(*table.spool_);
}

std::optional<ChartRow> ChartTable::Reader::next() {
    if (index_ < table_->in_memory_.size()) return table_->in_memory_[index_++];
    if (spool_ && spool_->next(line_)) return chart_row_from_line(line_);
    if (after_index_ < table_->after_spool_.size()) return table_->after_spool_[after_index_++];
    return std::nullopt;
}

}  // namespace veltrona::model
