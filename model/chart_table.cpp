#include "model/chart_table.h"

#include <nlohmann/json.hpp>

#include <system_error>

namespace veltrona::model {
namespace {

using Json = nlohmann::ordered_json;

Json optional_line(const std::optional<long>& line) {
    return line ? Json(*line) : Json(nullptr);
}

}  // namespace

std::string chart_row_line(const ChartRow& row) {
    const Json object = {{"code", row.code},
                         {"name", row.name},
                         {"parent", row.parent},
                         {"mark", row.mark},
                         {"mark_2", row.mark_2},
                         {"mark_pd", row.mark_pd},
                         {"leaf", row.leaf},
                         {"in_file", row.in_file},
                         {"debit_postings", row.debit_postings},
                         {"credit_postings", row.credit_postings},
                         {"debit_difference", row.debit_difference},
                         {"credit_difference", row.credit_difference},
                         {"balance_in_file", row.balance_in_file},
                         {"balance_computed", row.balance_computed},
                         {"balance_difference", row.balance_difference},
                         {"line", optional_line(row.line)}};
    // Texts that are no UTF-8 come back replaced, as the findings' spool does it.
    std::string line = object.dump(-1, ' ', false, Json::error_handler_t::replace);
    line += '\n';
    return line;
}

ChartRow chart_row_from_line(const std::string& line) {
    const Json object = Json::parse(line);
    ChartRow row;
    row.code = object.at("code").get<std::string>();
    row.name = object.at("name").get<std::string>();
    row.parent = object.at("parent").get<std::string>();
    row.mark = object.at("mark").get<std::string>();
    row.mark_2 = object.at("mark_2").get<std::string>();
    row.mark_pd = object.at("mark_pd").get<std::string>();
    row.leaf = object.at("leaf").get<bool>();
    row.in_file = object.at("in_file").get<std::array<std::string, 8>>();
    row.debit_postings = object.at("debit_postings").get<std::string>();
    row.credit_postings = object.at("credit_postings").get<std::string>();
    row.debit_difference = object.at("debit_difference").get<std::string>();
    row.credit_difference = object.at("credit_difference").get<std::string>();
    row.balance_in_file = object.at("balance_in_file").get<std::string>();
    row.balance_computed = object.at("balance_computed").get<std::string>();
    row.balance_difference = object.at("balance_difference").get<std::string>();
    if (const Json& number = object.at("line"); !number.is_null()) row.line = number.get<long>();
    return row;
}

void ChartTable::add(ChartRow row) {
    ++size_;
    if (in_memory_.size() < MAX_CHART_ROWS_IN_MEMORY) {
        in_memory_.push_back(std::move(row));
        return;
    }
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
