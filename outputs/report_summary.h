#pragma once
// The summary on top of the report: for each file who filed it, for which period and office,
// why, a one-sentence verdict and the findings counted by category and level; for the run the
// program, the schema and the local time.

#include "model/result.h"
#include "outputs/run_description.h"
#include "platform/decimal.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltrona::outputs {

// `run` is null when the caller knows nothing of the schema; the summary then leaves it out.
// The findings are counted over every finding of each file, read from its spool.
void append_summary(std::string& out, const std::vector<std::reference_wrapper<const model::FileResult>>& results,
                    const RunDescription* run, std::chrono::system_clock::time_point now);

// Which schema the run used, in one sentence, e.g. "Schemat: oficjalny zestaw Ministerstwa
// Finansów (1-1), dostarczony z programem."
std::string schema_sentence(const RunDescription& run);

// What the summary tells of one file, as plain texts (the report escapes them; the workbook
// writes them as they are).
struct SummaryFacts {
    bool header_read = false;  // the texts of the header below are empty without it
    std::string taxpayer;      // the full name, or "(nazwa nie podana)"
    std::string nip;           // empty when the file gives none
    std::string period;        // "01.01.2024 – 31.12.2024"
    std::string tax_office;    // "Urząd Skarbowy … (1471)", or the code that is not in the list
    std::string purpose;       // "złożenie JPK po raz pierwszy", …
    std::string file_size;     // "98,9 MB"
    std::optional<platform::Decimal> journal_turnover;  // the computed C_2, when the file has one
};
SummaryFacts summary_facts(const model::FileResult& result);

// The findings of a file, every one read from its spool, counted by category with errors and
// warnings apart, the largest categories first.
struct CategoryCount {
    std::string category;
    std::int64_t errors = 0;
    std::int64_t warnings = 0;
};
std::vector<CategoryCount> findings_by_category(const model::FileResult& result);

// The verdict on a file in one Polish sentence, e.g. "Plik wymaga poprawienia przed
// wysłaniem: 2 błędy i 1 ostrzeżenie."
std::string verdict_sentence(const model::FileResult& result);

// What the picture of balances shows of all accounts, e.g. "Wykres obejmuje 23 konta z 3 412 z
// saldem końcowym: 20 o największych saldach oraz wszystkie z niezgodnym uzgodnieniem (4),
// zaznaczone na czerwono."
std::string balance_note(const model::BalanceOverview& balances);

}  // namespace veltrona::outputs
