#pragma once
// The control inputs of the accounting audit: an amount tolerance, the expected tax mark
// of accounts and the expected RPD values, read from the user's control CSV files.

#include "platform/decimal.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrona::accounting {

// A control input that cannot be used; the text is the finished Polish message.
class OptionsError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

struct AccountingOptions {
    platform::Decimal tolerance;  // a difference is reported only when strictly greater
    // Account (S_1, case-sensitive) to its expected tax mark, upper-cased; empty: no mark. File order.
    std::vector<std::pair<std::string, std::string>> expected_pd;
    // "K_1".."K_8" to the expected amount. File order.
    std::vector<std::pair<std::string, platform::Decimal>> expected_rpd;
    std::string pd_map_source;        // absolute resolved path of the map read, or empty
    std::string rpd_expected_source;  // the same for the expected RPD values
    // Whether each result keeps a row per account of the chart, which only the workbook
    // shows; a run that writes none leaves them out.
    bool chart_rows = true;
};

// An amount of the XML file or a tolerance: trimmed, usual notation with a point, scale kept.
std::optional<platform::Decimal> number(std::string_view raw);

// Builds the options; throws OptionsError with the finished message, or std::system_error
// (with the platform's wording) when a file cannot be opened or read.
AccountingOptions load_options(const std::optional<std::filesystem::path>& pd_map = std::nullopt,
                               const std::optional<std::filesystem::path>& rpd_expected = std::nullopt,
                               std::string_view tolerance = "0");

}  // namespace veltrona::accounting
