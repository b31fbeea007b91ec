// Writes the workbook of one result with many findings, reconciliation and chart rows, with a
// given number of rows per sheet, so that xlsx_workbook_check.py can see tables go on in
// further sheets without a million findings:
//   xlsx_probe OUT.xlsx FINDINGS RECONCILIATION_ROWS ROWS_PER_SHEET
// Finding i has the message "ustalenie {i}" and line i + 1, the first one also a technical
// text longer than a cell takes, with a control character and a byte that is not UTF-8;
// reconciliation row i and chart row i have the account "K{i}" and the difference i + 0.25.

#include "outputs/xlsx_workbook.h"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    using namespace veltrona;
    if (argc != 5) {
        std::cerr << "usage: xlsx_probe OUT.xlsx FINDINGS RECONCILIATION_ROWS ROWS_PER_SHEET\n";
        return 2;
    }
    try {
        model::FileResult result("/dane/duzy.xml");
        for (long i = 0; i < std::atol(argv[2]); ++i) {
            model::Issue issue;
            issue.level = i % 2 == 0 ? model::Level::error : model::Level::warning;
            issue.category = "KONTROLA";
            issue.code = "PROBA";
            issue.message = "ustalenie " + std::to_string(i);
            issue.line = i + 1;
            if (i == 0) issue.technical = "a\x01" "b\xff" + std::string(40'000, 'x');
            result.add(std::move(issue));
        }
        for (long i = 0; i < std::atol(argv[3]); ++i) {
            const std::string difference = std::to_string(i) + ".25";
            result.add_reconciliation(
                {.account = "K" + std::to_string(i), .test = "ZOiS / KontoZapis", .field = "S_6", .in_file = difference,
                 .computed = "0", .difference = difference, .line = i + 1});
            result.chart.add({.code = "K" + std::to_string(i), .debit_difference = difference, .line = i + 1});
        }
        const outputs::ResultRefs refs = {std::cref(result)};
        outputs::detail::write_xlsx_workbook(refs, {.started = std::chrono::system_clock::now()}, argv[1],
                                             static_cast<std::uint32_t>(std::atol(argv[4])));
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
