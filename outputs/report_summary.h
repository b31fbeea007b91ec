#pragma once
// The summary on top of the report: for each file who filed it, for which period and office,
// why, a one-sentence verdict and the findings counted by category and level; for the run the
// program, the schema and the local time.

#include "model/result.h"
#include "outputs/run_description.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace veltrona::outputs {

// `run` is null when the caller knows nothing of the schema; the summary then leaves it out.
// The findings are counted over every finding of each file, read from its spool.
void append_summary(std::string& out, const std::vector<std::reference_wrapper<const model::FileResult>>& results,
                    const RunDescription* run, std::chrono::system_clock::time_point now);

// The verdict on a file in one Polish sentence, e.g. "Plik wymaga poprawienia przed
// wysłaniem: 2 błędy i 1 ostrzeżenie."
std::string verdict_sentence(const model::FileResult& result);

// What the picture of balances shows of all accounts, e.g. "Wykres obejmuje 23 konta z 3 412 z
// saldem końcowym: 20 o największych saldach oraz wszystkie z niezgodnym uzgodnieniem (4),
// zaznaczone na czerwono."
std::string balance_note(const model::BalanceOverview& balances);

}  // namespace veltrona::outputs
