#include "accounting/iso_date.h"

namespace veltrona::accounting {
namespace {

// 1 for Monday ... 7 for Sunday (1970-01-01 was a Thursday).
int _weekday(long days) {
    return static_cast<int>(((days + 3) % 7 + 7) % 7) + 1;
}

// A year has 53 ISO weeks when it starts on a Thursday, or is a leap year starting on a Wednesday.
bool _has_week_53(int year) {
    const int first = _weekday(platform::days_since_epoch({year, 1, 1}));
    return first == 4 || (first == 3 && platform::is_leap_year(year));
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
    const long fourth = platform::days_since_epoch({year, 1, 4});
    const long week_one_monday = fourth - (_weekday(fourth) - 1);
    const Date date = platform::date_from_days(week_one_monday + (week - 1) * 7L + (weekday - 1));
    if (date.year < 1 || date.year > 9999) return std::nullopt;
    return date;
}

}  // namespace

std::optional<Date> parse_date(std::string_view text) {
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
    const Date date{*year, *month, *day};
    if (!platform::is_real_date(date)) return std::nullopt;
    return date;
}

}  // namespace veltrona::accounting
