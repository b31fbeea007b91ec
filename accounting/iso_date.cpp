#include "accounting/iso_date.h"

#include <cstdio>

namespace veltrona::accounting {
namespace {

bool _leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int _days_in_month(int year, int month) {
    constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return DAYS[month - 1] + (month == 2 && _leap(year) ? 1 : 0);
}

// Days since 1970-01-01 in the proleptic Gregorian calendar, and back
// (the usual era-based conversion: 400-year eras of 146097 days).
long _days_from_civil(int year, int month, int day) {
    const long y = year - (month <= 2 ? 1 : 0);
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long year_of_era = y - era * 400;
    const long day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

Date _civil_from_days(long days) {
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long day_of_era = days - era * 146097;
    const long year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const long shifted_month = (5 * day_of_year + 2) / 153;
    const int day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
    const int month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
    const long year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    return Date{static_cast<int>(year), month, day};
}

// 1 for Monday ... 7 for Sunday (1970-01-01 was a Thursday).
int _weekday(long days) {
    return static_cast<int>(((days + 3) % 7 + 7) % 7) + 1;
}

// A year has 53 ISO weeks when it starts on a Thursday, or is a leap year starting on a Wednesday.
bool _has_week_53(int year) {
    const int first = _weekday(_days_from_civil(year, 1, 1));
    return first == 4 || (first == 3 && _leap(year));
}

// Reads exactly `count` ASCII digits at `pos`, moving past them.
std::optional<int> _digits(std::string_view text, std::size_t& pos, std::size_t count) {
    if (pos + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return value;
}

std::optional<Date> _week_date(int year, int week, int weekday) {
    if (week < 1 || week > (_has_week_53(year) ? 53 : 52) || weekday < 1 || weekday > 7) return std::nullopt;
    // Week 1 is the week holding 4 January.
    const long fourth = _days_from_civil(year, 1, 4);
    const long week_one_monday = fourth - (_weekday(fourth) - 1);
    const Date date = _civil_from_days(week_one_monday + (week - 1) * 7L + (weekday - 1));
    if (date.year < 1 || date.year > 9999) return std::nullopt;
    return date;
}

}  // namespace

std::string Date::to_string() const {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

std::optional<Date> _parse_date(std::string_view text) {
    std::size_t pos = 0;
    const std::optional<int> year = _digits(text, pos, 4);
    if (!year || *year < 1) return std::nullopt;
    const bool dashed = pos < text.size() && text[pos] == '-';
    if (dashed) ++pos;

    if (pos < text.size() && text[pos] == 'W') {
        ++pos;
        const std::optional<int> week = _digits(text, pos, 2);
        if (!week) return std::nullopt;
        int weekday = 1;  // a week without its day means the Monday
        if (pos < text.size()) {
            if (dashed && text[pos++] != '-') return std::nullopt;
            const std::optional<int> day = _digits(text, pos, 1);
            if (!day) return std::nullopt;
            weekday = *day;
        }
        if (pos != text.size()) return std::nullopt;
        return _week_date(*year, *week, weekday);
    }

    const std::optional<int> month = _digits(text, pos, 2);
    if (!month) return std::nullopt;
    if (dashed && (pos >= text.size() || text[pos++] != '-')) return std::nullopt;
    const std::optional<int> day = _digits(text, pos, 2);
    if (!day || pos != text.size()) return std::nullopt;
    if (*month < 1 || *month > 12 || *day < 1 || *day > _days_in_month(*year, *month)) return std::nullopt;
    return Date{*year, *month, *day};
}

}  // namespace veltrona::accounting
