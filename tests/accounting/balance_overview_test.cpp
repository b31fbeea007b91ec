// The balances the report draws: the largest of a chart, the largest of the failed ones, in
// bounded number whatever the size of the chart.
#include "accounting/balance_overview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrona::accounting {
namespace {

using platform::Decimal;

// An account with a closing balance on the debit side (above 0) or the credit side (below 0).
void add_account(AccountRegister& accounts, const std::string& code, std::optional<long> cents) {
    std::array<Amount, 8> values;
    if (cents) {
        const std::string amount = std::to_string(std::labs(*cents) / 100) + "." +
                                   (std::labs(*cents) % 100 < 10 ? "0" : "") + std::to_string(std::labs(*cents) % 100);
        values[static_cast<std::size_t>(Field::S_10)] = Decimal::parse(*cents >= 0 ? amount : "0.00");
        values[static_cast<std::size_t>(Field::S_11)] = Decimal::parse(*cents >= 0 ? "0.00" : amount);
    }
    accounts.add({.code = code}, values);
}

void fail(model::FileResult& result, const std::string& code) {
    result.add_reconciliation({.account = code, .test = "BO + obroty narastajaco", .field = "S_10-S_11"});
}

std::vector<std::string> codes_of(const model::BalanceOverview& overview) {
    std::vector<std::string> codes;
    for (const auto& account : overview.drawn) codes.push_back(account.account + (account.failed ? "!" : ""));
    return codes;
}

TEST(BalanceOverview, DrawsTheLargestBalancesAndEveryFailedAccountLargestFirst) {
    AccountRegister accounts;
    for (int i = 1; i <= 30; ++i) add_account(accounts, "K" + std::to_string(i), i == 25 ? -i * 1000L : i * 1000L);
    add_account(accounts, "BEZ_SALDA", std::nullopt);
    model::FileResult result;
    for (const char* code : {"K2", "K5", "K30", "BEZ_SALDA"}) fail(result, code);

    const model::BalanceOverview overview = balance_overview(accounts, result);
    EXPECT_EQ(overview.accounts, 30);
    EXPECT_EQ(overview.failed_accounts, 3);
    EXPECT_EQ(overview.largest, 20);
    EXPECT_EQ(codes_of(overview), (std::vector<std::string>{"K30!", "K29", "K28", "K27", "K26", "K25", "K24", "K23",
                                                            "K22", "K21", "K20", "K19", "K18", "K17", "K16", "K15",
                                                            "K14", "K13", "K12", "K11", "K5!", "K2!"}));
    EXPECT_EQ(overview.drawn[0].balance, "300.00");
    EXPECT_EQ(overview.drawn[5].balance, "-250.00");  // a credit balance, drawn by its size
}

TEST(BalanceOverview, ThousandsOfFailedAccountsDrawOnlyTheLargestOfThem) {
    AccountRegister accounts;
    model::FileResult result;
    for (int i = 1; i <= 5000; ++i) {
        add_account(accounts, "K" + std::to_string(i), i * 10L);
        if (i % 2 == 0) fail(result, "K" + std::to_string(i));
    }
    const model::BalanceOverview overview = balance_overview(accounts, result);
    EXPECT_EQ(overview.accounts, 5000);
    EXPECT_EQ(overview.failed_accounts, 2500);
    // The 20 largest are 4981..5000, ten of them failed; 20 failed in all: the ten more are the
    // next even codes down.
    ASSERT_EQ(overview.drawn.size(), 30u);
    EXPECT_EQ(overview.drawn.front().account, "K5000");
    EXPECT_EQ(overview.drawn.back().account, "K4962");
    int failed = 0;
    for (const auto& account : overview.drawn) failed += account.failed ? 1 : 0;
    EXPECT_EQ(failed, 20);
}

}  // namespace
}  // namespace veltrona::accounting
