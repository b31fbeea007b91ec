#pragma once
// The chart of accounts of one file with the figures the audit recomputed, one row per
// account in document order, for the workbook. The first rows stay in memory, the rest go
// to a spool in the process's shared spool file, so a chart of any size costs little memory
// however many results a window keeps.

#include "platform/spool_store.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltrona::model {

// One account: what the file states and what the audit computed from it and from the
// postings. Amounts are in decimal text form; empty where the file has no readable value or
// the audit computes nothing.
struct ChartRow {
    std::string code;         // S_1
    std::string name;         // S_2
    std::string parent;       // S_3
    std::string mark;         // S_12_1
    std::string mark_2;       // S_12_2
    std::string mark_pd;      // S_12_3
    bool leaf = true;         // no account names it as its parent
    std::array<std::string, 8> in_file;  // S_4 … S_11
    // The sums of the account's own postings (Wn, Ma); empty when one of them is unreadable.
    std::string debit_postings;
    std::string credit_postings;
    // S_6 and S_7 minus those sums, for a leaf account as the audit compares them.
    std::string debit_difference;
    std::string credit_difference;
    // The net closing balance S_10 − S_11 against S_4 − S_5 + S_8 − S_9, when all six are given.
    std::string balance_in_file;
    std::string balance_computed;
    std::string balance_difference;
    std::optional<long> line;  // the account element's line

    bool operator==(const ChartRow&) const = default;
};

inline constexpr std::size_t MAX_CHART_ROWS_IN_MEMORY = 100;

// The rows of one chart, in the order added. Movable, so a stage's table passes to the file's
// result whole.
class ChartTable {
public:
    // Rows the spool cannot take (a full temporary folder) stay in memory: none is lost.
    void add(ChartRow row);
    std::size_t size() const { return size_; }

    class Reader {
    public:
        explicit Reader(const ChartTable& table);
        std::optional<ChartRow> next();

    private:
        const ChartTable* table_;
        std::size_t index_ = 0;
        std::size_t after_index_ = 0;
        std::optional<platform::LineReader> spool_;
        std::string line_;
    };
    // Every row from the first; the table can be read many times.
    Reader rows() const { return Reader(*this); }

private:
    std::vector<ChartRow> in_memory_;
    std::unique_ptr<platform::Spool> spool_;
    bool spool_failed_ = false;
    std::vector<ChartRow> after_spool_;
    std::size_t size_ = 0;
};

// The spooled form of a row: its fields on one line (model/spool_fields.h), and back.
std::string chart_row_line(const ChartRow& row);
ChartRow chart_row_from_line(const std::string& line);

}  // namespace veltrona::model
