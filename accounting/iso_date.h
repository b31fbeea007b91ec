#pragma once
// Calendar dates of the accounting audit, read from the ISO 8601 forms that accounting
// programs write: 2024-03-15, 20240315 and the week dates 2024-W11-5, 2024W115,
// 2024-W11 and 2024W11 (the last two meaning the Monday of that week).

#include "platform/calendar.h"

#include <optional>
#include <string_view>

namespace veltrona::accounting {

using Date = platform::CalendarDate;

// The date of one of the forms above, for years 1 to 9999; no value for anything else:
// an empty text, surrounding spaces, a time or a time-zone suffix, a day that does not
// exist (2023-02-29) or a week the year does not have (2019-W53).
std::optional<Date> parse_date(std::string_view text);

}  // namespace veltrona::accounting
