#pragma once
// Dates of the supplementary checks: journal dates in the strict form YYYY-MM-DD and the
// calendar day on which the file was produced.

#include "platform/calendar.h"

#include "model/element.h"

#include <optional>
#include <string>
#include <string_view>

namespace veltrona::extra_checks {

using Date = platform::CalendarDate;

// Exactly YYYY-MM-DD (ASCII digits) naming a real calendar date of the years 1 to 9999;
// anything else, surrounding white space included, gives no date.
std::optional<Date> parse_date(std::string_view raw);

// The calendar day of Naglowek → DataWytworzeniaJPK as written, without any time-zone
// conversion. Read forms: a date alone, or a date, "T" or a space, and a time HH:MM with
// optional :SS and fraction, followed by an optional "Z" or ±HH:MM offset. No date when
// the field is empty, missing or not in one of those forms.
std::optional<Date> creation_date(model::Element root);

}  // namespace veltrona::extra_checks
