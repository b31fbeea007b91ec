#pragma once
// Calendar dates of the proleptic Gregorian calendar, years 1 to 9999: the one date type of
// the checks, with the rules every date reader shares.

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace veltrona::platform {

struct CalendarDate {
    int year = 1;
    int month = 1;
    int day = 1;

    auto operator<=>(const CalendarDate&) const = default;

    // YYYY-MM-DD.
    std::string to_string() const;
};

bool is_leap_year(int year);
int days_in_month(int year, int month);
// A year from 1 to 9999, a month from 1 to 12 and a day the month has.
bool is_real_date(const CalendarDate& date);

// Days since 1970-01-01, and back.
long days_since_epoch(const CalendarDate& date);
CalendarDate date_from_days(long days);

// Exactly YYYY-MM-DD in ASCII digits naming a real date; nothing otherwise.
std::optional<CalendarDate> parse_iso_date(std::string_view text);

}  // namespace veltrona::platform
