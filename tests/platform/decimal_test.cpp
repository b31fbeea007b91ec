/*
 * Feeds decimal text through parsing, arithmetic, sign changes and ordering, and compares mostly
 * by the text that comes back out. Text is the stricter check: 5 and 5.00 compare equal but print
 * differently, so scale, exponent and the sign of a zero are tested along with the value. Two
 * regimes are kept apart: parsing, negation and comparison are exact at any length, while sums,
 * differences and abs round to 28 digits, half to even, within a limited exponent range. Most
 * tests walk a table whose operands are built by one shared helper.
 */
#include "platform/decimal.h"

#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace veltrona::platform {
namespace {

// Parses a table operand. A text that is refused marks the test as failed and yields the default
// zero, so the empty optional is not dereferenced and the remaining rows still run.
Decimal number(std::string_view text) {
    const std::optional<Decimal> value = Decimal::parse(text);
    if (!value) {
        // The ASSERT macros return without a value and so cannot be used in a function that
        // returns a Decimal.
        ADD_FAILURE() << "test operand does not parse: " << text;
        return Decimal();
    }
    return *value;
}

// One input and the exact spelling expected from to_string(). The views point at string literals,
// which outlive the tables.
struct TextCase {
    std::string_view text;
    std::string_view shown;
};

// The exponent of the last digit is the written exponent less the digits after the point. For
// 123.456E-10 that is -10 - 3 = -13; with six digits the leading one stands at -13 + 5 = -8, hence
// 1.23456E-8. The rows 0.000001 and 0.0000001 mark where the output turns from plain to scientific
// notation.
TEST(Decimal, ParseKeepsTheExactValueAndScale) {
    const std::vector<TextCase> cases = {
        {"0", "0"},
        {"-0", "-0"},
        {"+5", "5"},
        {"0.50", "0.50"},
        {"12.30", "12.30"},
        {"-0.00", "-0.00"},
        {".5", "0.5"},
        {"5.", "5"},
        {"-.5e-3", "-0.0005"},
        {"00012.3400", "12.3400"},
        {"1E3", "1E+3"},
        {"1e+3", "1E+3"},
        {"1E-7", "1E-7"},
        {"0.000001", "0.000001"},
        {"0.0000001", "1E-7"},
        {"123.456E-10", "1.23456E-8"},
        {"0E-7", "0E-7"},
        {"0E+2", "0E+2"},
        {"-1.5E+0", "-1.5"},
        {"1e0000000000000000000000000000005", "1E+5"},
        // Never rounded, however long.
        {"123456789012345678901234567890123456789012345", "123456789012345678901234567890123456789012345"},
        {"-0.000123456789012345678901234567890123456789", "-0.000123456789012345678901234567890123456789"},
        // Exponents far outside the arithmetic range are still held exactly.
        {"1e999999999", "1E+999999999"},
        {"1e999999999999999999", "1E+999999999999999999"},
        {"0e999999999999999999", "0E+999999999999999999"},
        {"1E-1999999999999999997", "1E-1999999999999999997"},
        {"0.1E-1999999999999999996", "1E-1999999999999999997"},
    };
    for (const TextCase& c : cases) {
        const std::optional<Decimal> value = Decimal::parse(c.text);
        // Has to be fatal: the next line dereferences the optional. The first row that is refused
        // therefore ends the test.
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(value->to_string(), c.shown) << c.text;
    }
}

// The upper limit applies to the leading digit and the lower one to the last. So
// 10e999999999999999999 is refused although 1e999999999999999999 parses, and
// 10e-1999999999999999998 is refused although the equal 1E-1999999999999999997 parses. The row
// holding a NUL passes its length explicitly, since a view made from the bare literal would stop
// before that byte.
TEST(Decimal, ParseRefusesEverythingButPlainNumbers) {
    const std::vector<std::string_view> refused = {
        "", "+", "-", ".", "+.", "e5", ".e1", "1e", "1e+", "1.2.3", "1e1e1", "1e1.5", "--1", "+-1",
        " 1", "1 ", "\t1", "1\n", "1_000", "1,5", "0x10", "NaN", "nan", "sNaN", "Inf", "-Infinity",
        "\xd9\xa1",          // ARABIC-INDIC DIGIT ONE
        "\xef\xbc\x91",      // FULLWIDTH DIGIT ONE
        "1\xc2\xa0",         // trailing no-break space
        std::string_view("1\0", 2),
        // Values beyond what can be held (Python refuses them as well).
        "1e1000000000000000000", "10e999999999999999999", "0e1000000000000000000",
        "1e-1999999999999999998", "10e-1999999999999999998", "1e99999999999999999999999999",
        "1e-9223372036854775808",
    };
    for (const std::string_view text : refused) {
        EXPECT_FALSE(Decimal::parse(text).has_value()) << '"' << text << '"';
    }
}

TEST(Decimal, MillionsOfDigitsAreReadExactlyAndRoundedOnlyByArithmetic) {
    std::string digits = "4";
    for (int i = 0; i < 200'000; ++i) {
        digits += "0123456789";
    }
    // The string has 1 + 200,000 * 10 = 2,000,001 digits. With the point after the first
    // 1,000,000, the leading 4 stands at 10^999999, the highest place arithmetic accepts, and
    // 1,000,001 digits follow the point.
    const std::string text = digits.substr(0, 1'000'000) + "." + digits.substr(1'000'000);
    const Decimal value = number(text);
    EXPECT_EQ(value.to_string(), text);
    EXPECT_EQ(value.exponent(), -1'000'001);
    // 4.012345678901234567890123456|789... E+999999 rounds up at the 28th digit.
    EXPECT_EQ((value + Decimal()).to_string(), "4.012345678901234567890123457E+999999");
    // An exact zero keeps the operands' scale; -1000001 is still above the floor of -1000026, so
    // it is not clamped.
    EXPECT_EQ((value - value).to_string(), "0E-1000001");
    // The operands differ by a single unit in the last of two million digits, so a comparison that
    // rounded first would call them equal.
    EXPECT_LT(value, number(text + "1"));
    EXPECT_EQ(value, number(text + "000"));
}

// A row for the sum and overflow tests. Both loops take an operation other than '+' as
// subtraction, and the overflow rows leave the result empty because it is not read there.
struct ArithmeticCase {
    std::string_view a;
    char operation;  // '+' or '-'
    std::string_view b;
    std::string_view result;
};

// Two rows traced: 1 - 1E-100 is exactly a hundred nines after the point, which carries at 28
// digits to 1 followed by 27 zeros. Near the lower end the last place is -999999 - 27 = -1000026,
// so 15E-1000027 is 1.5 units and 25E-1000027 is 2.5 units; both are ties and both go to the even
// 2.
TEST(Decimal, SumsAndDifferencesRoundLikePython) {
    const std::vector<ArithmeticCase> cases = {
        // The finer scale of the operands is kept.
        {"10.00", '-', "0.5", "9.50"},
        {"100.00", '+', "5.5", "105.50"},
        {"0.1", '+', "0.2", "0.3"},
        {"1234.56", '+', "-1234.56", "0.00"},
        {"1E+2", '+', "1", "101"},
        // Signs of exact zeros: negative only when both operands are.
        {"-0", '+', "-0", "-0"},
        {"-0", '+', "0", "0"},
        {"-0.00", '-', "0", "-0.00"},
        {"-5", '-', "-5", "0"},
        {"5", '-', "5", "0"},
        // Ties at the 28th digit go to the even neighbour.
        {"1234567890123456789012345678", '+', "0.5", "1234567890123456789012345678"},
        {"1234567890123456789012345677", '+', "0.5", "1234567890123456789012345678"},
        {"-1234567890123456789012345677", '-', "0.5", "-1234567890123456789012345678"},
        {"1234567890123456789012345678", '+', "0.50000000000000000000000000000000000000001",
         "1234567890123456789012345679"},
        {"1234567890123456789012345678", '+', "0.49999999999999999999999999999999999999999",
         "1234567890123456789012345678"},
        {"9999999999999999999999999999", '+', "0.5", "1.000000000000000000000000000E+28"},
        {"12345678901234567890123456785", '+', "0", "1.234567890123456789012345678E+28"},
        {"0.12345678901234567890123456795", '+', "0", "0.1234567890123456789012345680"},
        // Operands far apart: the small one only tips the rounding.
        {"1E+100", '+', "1E-100", "1.000000000000000000000000000E+100"},
        {"1", '-', "1E-100", "1.000000000000000000000000000"},
        {"1E+28", '-', "1E-100", "1.000000000000000000000000000E+28"},
        {"0E-1000", '+', "1", "1.000000000000000000000000000"},
        {"0E+1000", '+', "1", "1"},
        // Largest exponents: fine at Emax (the sum still gets the zero's finer scale, so
        // 28 digits); a zero's exponent is clamped to Emax.
        {"1E+999999", '+', "0", "1.000000000000000000000000000E+999999"},
        {"1E+999999", '+', "0E+999999", "1E+999999"},
        {"1E+1000000", '-', "1E+1000000", "0E+999999"},
        // Below Emin: rounded at Etiny (-1000026), and tiny zeros clamped there.
        {"1.234E-999999", '+', "0", "1.234E-999999"},
        {"1E-1000026", '+', "0", "1E-1000026"},
        {"1E-1000027", '+', "0", "0E-1000026"},
        {"15E-1000027", '+', "0", "2E-1000026"},
        {"25E-1000027", '+', "0", "2E-1000026"},
        {"-1E-1000100", '+', "0", "-0E-1000026"},
        {"0E-2000000", '+', "0", "0E-1000026"},
        // Sums of one scale up to the precision, and zeros of a coarser or finer scale.
        {"9999999999999999999999999998", '+', "1", "9999999999999999999999999999"},
        {"9999999999999999999999999999", '+', "1", "1.000000000000000000000000000E+28"},
        {"-12.30", '+', "-0.05", "-12.35"},
        {"-12.30", '+', "0", "-12.30"},
        {"12.30", '+', "-0", "12.30"},
        {"12.30", '+', "0.000", "12.300"},
        {"-0.00", '+', "0", "0.00"},
        {"-0.00", '+', "-0.00", "-0.00"},
        {"0", '+', "0.00", "0.00"},
    };
    for (const ArithmeticCase& c : cases) {
        const Decimal a = number(c.a);
        const Decimal b = number(c.b);
        const Decimal result = c.operation == '+' ? a + b : a - b;
        EXPECT_EQ(result.to_string(), c.result) << c.a << ' ' << c.operation << ' ' << c.b;
        // The compound operators must agree with the binary ones. They work on a copy, and what
        // they return is assigned back, so the returned value is what gets compared.
        Decimal accumulated = a;
        accumulated = c.operation == '+' ? (accumulated += b) : (accumulated -= b);
        EXPECT_EQ(accumulated.to_string(), c.result) << c.a << ' ' << c.operation << "= " << c.b;
    }
}

// With 28 digits and the leading one at 10^999999, the last digit stands at 10^999972, so
// 5E+999971 is exactly half a unit. The tie goes away from the odd 9 and carries to 1E+1000000,
// out of range. Operands such as 1E+1000000 parse without trouble; it is the arithmetic that
// refuses them.
TEST(Decimal, ResultsAboveEmaxThrowOverflow) {
    const std::vector<ArithmeticCase> cases = {
        {"9.999999999999999999999999999E+999999", '+', "9.999999999999999999999999999E+999999", ""},
        // Exactly half a unit on an odd last digit: rounding carries past Emax.
        {"9.999999999999999999999999999E+999999", '+', "5E+999971", ""},
        {"-9.999999999999999999999999999E+999999", '-', "5E+999971", ""},
        {"1E+1000000", '+', "0", ""},
        {"1E+999999999999999999", '-', "1", ""},
    };
    for (const ArithmeticCase& c : cases) {
        // Operands are parsed outside the EXPECT_THROW, so just the arithmetic can supply the
        // expected exception.
        const Decimal a = number(c.a);
        const Decimal b = number(c.b);
        EXPECT_THROW(c.operation == '+' ? a + b : a - b, DecimalOverflow)
            << c.a << ' ' << c.operation << ' ' << c.b;
    }
    // Just below half a unit it rounds down and stays in range.
    EXPECT_EQ((number("9.999999999999999999999999999E+999999") + number("4.999E+999971")).to_string(),
              "9.999999999999999999999999999E+999999");
    // abs() rounds its result like a sum, so it can overflow too.
    EXPECT_THROW(number("-1E+1000000").abs(), DecimalOverflow);
}

// Of the two 29-digit rows, the one ending in 89 drops a 9 and rounds up to ...679, while the one
// ending in 85 is a tie and stays at the even ...678. Zeros and tiny values are clamped to the
// same exponent limits as sums.
TEST(Decimal, AbsClearsTheSignAndRounds) {
    const std::vector<TextCase> cases = {
        {"-5", "5"},
        {"5.00", "5.00"},
        {"-0", "0"},
        {"-0.00", "0.00"},
        {"-12345678901234567890123456789", "1.234567890123456789012345679E+28"},
        {"-12345678901234567890123456785", "1.234567890123456789012345678E+28"},
        {"-0E+2000000", "0E+999999"},
        {"-1E-1000100", "0E-1000026"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(number(c.text).abs().to_string(), c.shown) << c.text;
    }
}

// Subtracting from zero would not do instead: 0 - 0 gives 0 rather than -0, and the 40-digit value
// would be cut to 28 digits.
TEST(Decimal, NegationIsAnExactSignFlip) {
    EXPECT_EQ(Decimal().negated().to_string(), "-0");
    EXPECT_EQ(number("-0.50").negated().to_string(), "0.50");
    EXPECT_EQ(number("1234567890123456789012345678901234567890").negated().to_string(),
              "-1234567890123456789012345678901234567890");
    // The sign of a zero stays readable here even though -0 and 0 compare equal.
    EXPECT_TRUE(number("-0").is_negative());
    EXPECT_TRUE(number("-0").is_zero());
    EXPECT_FALSE(number("0E-5").is_negative());
    EXPECT_FALSE(number("0.0001").is_zero());
}

// The order is that of a relative to b.
struct OrderCase {
    std::string_view a;
    std::string_view b;
    std::strong_ordering order;
};

// Neither the number of digits nor the scale decides: 0.1 is above the much longer 0.0999..., and
// 1E+999999999 beats 9E+999999998 because at a common exponent it is 10 against 9. Rows longer
// than 28 digits would come out equal if operands were rounded first.
TEST(Decimal, ComparesExactValues) {
    const std::vector<OrderCase> cases = {
        {"5", "5.00", std::strong_ordering::equal},
        {"0", "-0", std::strong_ordering::equal},
        {"-0.00", "0E+5", std::strong_ordering::equal},
        {"-1", "-0.5", std::strong_ordering::less},
        {"-0.5", "0", std::strong_ordering::less},
        {"0.1", "0.09999999999999999999999999999999999", std::strong_ordering::greater},
        {"1", "1.0000000000000000000000000000000000000000000001", std::strong_ordering::less},
        {"-1", "-1.0000000000000000000000000000000000000000000001", std::strong_ordering::greater},
        {"1E+999999999", "9E+999999998", std::strong_ordering::greater},
        {"1E-1999999999999999997", "0", std::strong_ordering::greater},
        {"-1E-1999999999999999997", "0", std::strong_ordering::less},
        {"123456789012345678901234567890123456789012", "123456789012345678901234567890123456789013",
         std::strong_ordering::less},
        {"1234567890123456789012345678901234567890", "1234567890123456789012345678901234567890.000",
         std::strong_ordering::equal},
        {"12345678901234567890123456789012345678900", "1234567890123456789012345678901234567890E+1",
         std::strong_ordering::equal},
        {"99999999999999999999999999999999999999", "1E+38", std::strong_ordering::less},
    };
    for (const OrderCase& c : cases) {
        const Decimal a = number(c.a);
        const Decimal b = number(c.b);
        EXPECT_EQ(a.compare(b), c.order) << c.a << " vs " << c.b;
        // Comparing 0 with an ordering reverses it, less becoming greater, which is the answer
        // expected with the operands swapped.
        EXPECT_EQ(b <=> a, 0 <=> c.order) << c.b << " vs " << c.a;
        EXPECT_EQ(a == b, c.order == 0) << c.a << " == " << c.b;
    }
}

TEST(Decimal, IntegersAndTheDefaultValue) {
    EXPECT_EQ(Decimal().to_string(), "0");
    EXPECT_EQ(Decimal().exponent(), 0);
    EXPECT_EQ(Decimal::from_int(0).to_string(), "0");
    EXPECT_EQ(Decimal::from_int(-42).to_string(), "-42");
    EXPECT_EQ(Decimal::from_int(LLONG_MAX).to_string(), "9223372036854775807");
    // The magnitude of LLONG_MIN is one more than LLONG_MAX, so negating it as a long long would
    // overflow.
    EXPECT_EQ(Decimal::from_int(LLONG_MIN).to_string(), "-9223372036854775808");
    // The trailing zero counts: 12.30 is held as 1230 with exponent -2, not as 123 with -1.
    EXPECT_EQ(number("12.30").exponent(), -2);
    EXPECT_EQ(number("1E+3").exponent(), 3);
}

}  // namespace
}  // namespace veltrona::platform
