/*
 * Checks how dates are read from text, written back, and taken from the file header. Expected
 * results are kept as optional text, so a refused input is simply an empty value next to the
 * accepted ones. The header cases go through the real XML parser and a tree copy before the
 * creation day is read, so they also cover trimming and the place where the element must stand.
 * Every table prints its input on failure, since the cases share one assertion.
 */
#include "extra_checks/dates.h"

#include "platform/xml.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace veltrona::extra_checks {
namespace {

// Turns a parsed date into text so that it compares directly with a case's expected value and
// prints readably on failure. An empty optional stays empty, so refusal is never confused with a
// date.
std::optional<std::string> written(const std::optional<Date>& date) {
    if (!date) return std::nullopt;
    return date->to_string();
}

TEST(ExtraChecksDates, StrictFormNamingARealDate) {
    struct Case {
        const char* raw;
        std::optional<std::string> expected;
    };
    for (const Case& c : {
             // For accepted input the expected text equals the input, so parsing and to_string are
             // checked as a round trip.
             Case{"2024-03-05", "2024-03-05"},
             Case{"2024-02-29", "2024-02-29"},      // leap year
             Case{"2000-02-29", "2000-02-29"},      // divisible by 400
             Case{"0001-01-01", "0001-01-01"},
             Case{"9999-12-31", "9999-12-31"},
             Case{"2023-02-29", std::nullopt},
             Case{"1900-02-29", std::nullopt},      // divisible by 100 only
             Case{"2024-02-30", std::nullopt},
             Case{"2024-04-31", std::nullopt},
             Case{"2024-13-01", std::nullopt},
             Case{"2024-00-10", std::nullopt},
             Case{"2024-01-00", std::nullopt},
             Case{"0000-01-01", std::nullopt},
             Case{"20240115", std::nullopt},        // compact ISO form
             Case{"2024-W03-1", std::nullopt},      // week date
             Case{"2024-1-15", std::nullopt},
             Case{"2024/01/15", std::nullopt},
             Case{" 2024-01-15", std::nullopt},
             Case{"2024-01-15 ", std::nullopt},
             Case{"2024-01-15T00:00", std::nullopt},
             Case{"+024-01-15", std::nullopt},
             Case{"", std::nullopt},
         }) {
        EXPECT_EQ(written(parse_date(c.raw)), c.expected) << c.raw;
    }
}

TEST(ExtraChecksDates, WrittenWithFourDigitYearAndTwoDigitMonthAndDay) {
    // The outer parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas inside Date{...} would otherwise split the macro arguments.
    EXPECT_EQ((Date{2024, 3, 5}.to_string()), "2024-03-05");
    EXPECT_EQ((Date{12, 12, 31}.to_string()), "0012-12-31");
}

TEST(ExtraChecksDates, CreationDayAsWrittenInTheHeader) {
    struct Case {
        std::string header;
        std::optional<std::string> expected;
    };
    // Inserts the text unescaped, so a case may hold only characters that are valid as XML
    // content.
    auto with_creation = [](const std::string& text) {
        return "<Naglowek><DataWytworzeniaJPK>" + text + "</DataWytworzeniaJPK></Naglowek>";
    };
    for (const Case& c : {
             // A bad time part voids the whole value: 2024-12-30T24:00:00 and 2024-12-30T10:60
             // give no day although their first ten characters are a real date.
             Case{with_creation("2024-12-30T10:00:00Z"), "2024-12-30"},
             // The day as written, without conversion to another time zone.
             Case{with_creation("2025-03-31T23:30:00-05:00"), "2025-03-31"},
             Case{with_creation("2025-01-01T00:30:00+02:00"), "2025-01-01"},
             Case{with_creation("2024-12-30"), "2024-12-30"},
             Case{with_creation("2024-12-30 10:00"), "2024-12-30"},
             Case{with_creation("2024-12-30T10:00:00.123456"), "2024-12-30"},
             Case{with_creation("2024-12-30T10:00:00,5+01:00"), "2024-12-30"},
             Case{with_creation("\n  2024-12-30T10:00:00Z  "), "2024-12-30"},  // field text is trimmed
             Case{with_creation(""), std::nullopt},
             Case{"<Naglowek/>", std::nullopt},
             Case{"<Podmiot1><DataWytworzeniaJPK>2024-12-30</DataWytworzeniaJPK></Podmiot1>", std::nullopt},
             Case{with_creation("2024-02-30T10:00:00Z"), std::nullopt},
             Case{with_creation("2024-12-30T24:00:00"), std::nullopt},
             Case{with_creation("2024-12-30T10:60"), std::nullopt},
             Case{with_creation("2024-12-30T10"), std::nullopt},                 // minutes are required
             Case{with_creation("2024-12-30X10:00"), std::nullopt},
             Case{with_creation("2024-12-30T10:00:00ZZ"), std::nullopt},
             Case{with_creation("2024-12-30T10:00:00+24:00"), std::nullopt},
             Case{with_creation("2024-12-30T10:00:00."), std::nullopt},
             Case{with_creation("2024-12-30Z"), std::nullopt},                   // offset without a time
             Case{with_creation("30.12.2024"), std::nullopt},
             Case{with_creation("20241230"), std::nullopt},
         }) {
        platform::XmlParseOutcome parsed = platform::parse_xml_memory("<JPK>" + c.header + "</JPK>");
        // Must stop the test here, because the next line dereferences the document. The remaining
        // cases are then not run, unlike after a failed EXPECT_EQ.
        ASSERT_TRUE(parsed.document) << c.header;
        // The tree copy is a temporary that lives until this full expression ends; the text being
        // compared is a value of its own and does not depend on it.
        EXPECT_EQ(written(creation_date(platform::XmlTreeCopy(xmlDocGetRootElement(parsed.document.get())).top())), c.expected) << c.header;
    }
}

}  // namespace
}  // namespace veltrona::extra_checks
