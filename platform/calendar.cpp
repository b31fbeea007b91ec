/*
 * Converts calendar dates to and from ISO text and day numbers. Text is accepted only if its shape
 * fits and the date exists, a check that rests on the month lengths and the leap year rule. Both
 * day-number conversions count years from 1 March, so that a leap day falls at the end of a year,
 * and neither checks its input.
 */
#include "platform/calendar.h"

#include <cstdio>

namespace veltrona::platform {

std::string CalendarDate::to_string() const {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` must be 1 to 12, as it indexes the table unchecked.
int days_in_month(int year, int month) {
    constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return DAYS[month - 1] + (month == 2 && is_leap_year(year) ? 1 : 0);
}

bool is_real_date(const CalendarDate& date) {
    // The month is tested before days_in_month uses it as an index.
    return date.year >= 1 && date.year <= 9999 && date.month >= 1 && date.month <= 12 && date.day >= 1 &&
           date.day <= days_in_month(date.year, date.month);
}

// The usual era-based conversion: 400-year eras of 146097 days.
long days_since_epoch(const CalendarDate& date) {
    const long y = date.year - (date.month <= 2 ? 1 : 0);
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long year_of_era = y - era * 400;
    // Days since 1 March: 1 January gives (153 * 10 + 2) / 5 = 306.
    const long day_of_year = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    const long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

CalendarDate date_from_days(long days) {
    days += 719468;
    // Division truncates toward zero, so negative days are shifted first: -1 gives era -1, not 0.
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long day_of_era = days - era * 146097;
    // Leap days are taken out before dividing: day 1460, the first leap day, gives 1459 / 365 = 3,
    // not 4.
    const long year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const long shifted_month = (5 * day_of_year + 2) / 153;
    const int day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
    const int month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
    const long year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    return CalendarDate{static_cast<int>(year), month, day};
}

std::optional<CalendarDate> parse_iso_date(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    int fields[3] = {0, 0, 0};
    for (std::size_t i = 0, field = 0; i < text.size(); ++i) {
        if (i == 4 || i == 7) {
            ++field;
            continue;
        }
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        fields[field] = fields[field] * 10 + (text[i] - '0');
    }
    // Digits alone can still spell 2023-02-29, which is refused here.
    const CalendarDate date{fields[0], fields[1], fields[2]};
    if (!is_real_date(date)) return std::nullopt;
    return date;
}

}  // namespace veltrona::platform
