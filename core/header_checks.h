#pragma once
// Header data of a document and the checks of its three date ranges.

#include "model/result.h"
#include "platform/decimal.h"

#include "model/element.h"

#include <optional>
#include <string_view>

namespace veltrona::core {

// An amount in the usual notation with a point as separator, or no value
// (empty text, decimal comma, words, infinities, not-a-number).
std::optional<platform::Decimal> decimal_value(std::string_view text);

// Fills result.header with the header fields and the taxpayer's NIP (replacing it).
void extract_header(model::Element root, model::FileResult& result);

// Checks the file period, the financial year and the tax year of result.header.
void check_periods(model::FileResult& result);

}  // namespace veltrona::core
