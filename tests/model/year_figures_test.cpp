// Amounts of the figures kept per account: whole grosze, and back with two decimal places.
#include "model/year_figures.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace veltrona::model {
namespace {

TEST(AccountFiguresAmounts, AreKeptInGroszeWhenTheSchemaWouldAllowThem) {
    const struct {
        const char* text;
        std::optional<std::int64_t> cents;
    } cases[] = {
        {"12.3", 1230},
        {"-0.05", -5},
        {"-0", 0},
        {"7", 700},
        {"0012.00", 1200},
        {"9999999999999999.99", 999999999999999999},  // 18 digits, the schema's most
        {"10000000000000000.00", std::nullopt},       // 19 digits
        {"100.555", std::nullopt},                    // a third decimal place
        {"1e3", std::nullopt},                        // no exponent form in the schema
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cents_of(*platform::Decimal::parse(c.text)), c.cents);
    }
    AccountFigures figures;
    figures.cents[static_cast<std::size_t>(AmountField::S_9)] = -123405;
    figures.cents[static_cast<std::size_t>(AmountField::S_10)] = 7;
    EXPECT_EQ(figures.amount(AmountField::S_9).to_string(), "-1234.05");
    EXPECT_EQ(figures.amount(AmountField::S_10).to_string(), "0.07");
    EXPECT_EQ(figures.amount(AmountField::S_4).to_string(), "0.00");
}

}  // namespace
}  // namespace veltrona::model
