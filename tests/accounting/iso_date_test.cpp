#include "accounting/iso_date.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrona::accounting {
namespace {

TEST(AccountingAuditDates, ReadsTheIsoCalendarAndWeekForms) {
    struct Case {
        const char* text;
        const char* date;  // YYYY-MM-DD, or empty when no date
    };
    for (const Case c : {
             Case{"2024-03-15", "2024-03-15"},
             Case{"20240315", "2024-03-15"},
             Case{"2024-02-29", "2024-02-29"},  // leap year
             Case{"2000-02-29", "2000-02-29"},  // divisible by 400
             Case{"0001-01-01", "0001-01-01"},
             Case{"9999-12-31", "9999-12-31"},
             Case{"2024-W11-5", "2024-03-15"},
             Case{"2024W115", "2024-03-15"},
             Case{"2024-W11", "2024-03-11"},    // the Monday
             Case{"2024W11", "2024-03-11"},
             Case{"2020-W01-1", "2019-12-30"},  // week 1 may start in the previous year
             Case{"2020-W53-7", "2021-01-03"},  // 2020 starts on a Wednesday and is a leap year
             Case{"2015-W53-5", "2016-01-01"},  // 2015 starts on a Thursday
             Case{"0001-W01-1", "0001-01-01"},
             Case{"9999-W52-5", "9999-12-31"},
             Case{"", ""},
             Case{"2023-02-29", ""},            // no such day
             Case{"1900-02-29", ""},            // divisible by 100, not by 400
             Case{"2024-13-01", ""},
             Case{"2024-00-10", ""},
             Case{"2024-04-31", ""},
             Case{"0000-01-01", ""},            // year 0
             Case{"2019-W53-1", ""},            // 2019 has 52 weeks
             Case{"2024-W00-1", ""},
             Case{"2024-W10-0", ""},
             Case{"2024-W10-8", ""},
             Case{"9999-W52-6", ""},            // would fall in year 10000
             Case{" 2024-03-15", ""},
             Case{"2024-03-15 ", ""},
             Case{"2024-03-15Z", ""},
             Case{"2024-03-15+01:00", ""},
             Case{"2024-03-15T00:00:00", ""},
             Case{"2024010100", ""},            // compact form with trailing digits
             Case{"2024-0315", ""},             // mixed separators
             Case{"202403-15", ""},
             Case{"2024W11-5", ""},
             Case{"2024-W115", ""},
             Case{"2024-W11-", ""},
             Case{"2024-w11-5", ""},
             Case{"2024-3-15", ""},
             Case{"24-03-15", ""},
             Case{"+2024-03-15", ""},
             Case{"2024/03/15", ""},
             Case{"2024-03-1\xd9\xa5", ""},    // ARABIC-INDIC DIGIT FIVE
         }) {
        const std::optional<Date> date = parse_date(c.text);
        EXPECT_EQ(date ? date->to_string() : std::string(), c.date) << '"' << c.text << '"';
    }
}

TEST(AccountingAuditDates, CompareInCalendarOrder) {
    EXPECT_LT(*parse_date("2024-12-31"), *parse_date("2025-01-01"));
    EXPECT_LT(*parse_date("2024-01-31"), *parse_date("2024-02-01"));
    EXPECT_EQ(*parse_date("2024-W01-1"), *parse_date("2024-01-01"));
}

}  // namespace
}  // namespace veltrona::accounting
