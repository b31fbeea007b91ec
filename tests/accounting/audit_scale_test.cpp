// Hierarchies far deeper than any call stack could follow: the audit must walk them in loops.

#include "accounting/audit.h"

#include "audit_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrona::accounting {
namespace {

using namespace veltrona::accounting::testing;

std::string code(long index) {
    return "k" + std::to_string(index);
}

constexpr long ACCOUNTS_PER_LINE = 20;  // keeps the parse of a million accounts quick

// The accounts from the deepest one up, so that the first parent walk climbs the whole chain.
// Account k(i) has parent k(i-1); k0 is the top. The root is on line 1.
std::string chain_document(long count, long odd_one) {
    std::string xml = "<JPK>\n";
    xml.reserve(static_cast<std::size_t>(count) * 64);
    for (long i = count - 1; i >= 0; --i) {
        xml += "<ZOiS1><S_1>" + code(i) + "</S_1>";
        if (i > 0) xml += "<S_3>" + code(i - 1) + "</S_3>";
        xml += i == odd_one ? "<S_6>2</S_6>" : "<S_6>1</S_6>";
        xml += "</ZOiS1>";
        if ((count - i) % ACCOUNTS_PER_LINE == 0) xml += "\n";
    }
    xml += "<KontoZapis><Z_3>" + code(count - 1) + "</Z_3><Z_4>1</Z_4></KontoZapis>\n";
    return xml + "</JPK>\n";
}

TEST(AccountingAuditScale, MillionAccountChain) {
    constexpr long COUNT = 1'000'000;
    constexpr long ODD_ONE = 500'000;  // its S_6 is 2 where every other account has 1
    model::FileResult result("chain.xml");
    audit_into(result, chain_document(COUNT, ODD_ONE));

    auto line = [](long index) { return std::to_string(2 + (COUNT - 1 - index) / ACCOUNTS_PER_LINE); };
    EXPECT_EQ(findings(result),
              (std::vector<std::string>{
                  "OSTRZEŻENIE | HIERARCHIA ZOIS | OBROTY_SYNTETYKI | Konto nadrzedne k500000: S_6=2; suma kont "
                  "bezposrednio podrzednych=1; roznica=1. | " + line(ODD_ONE),
                  "OSTRZEŻENIE | HIERARCHIA ZOIS | OBROTY_SYNTETYKI | Konto nadrzedne k499999: S_6=1; suma kont "
                  "bezposrednio podrzednych=2; roznica=-1. | " + line(ODD_ONE - 1)}));
    EXPECT_EQ(result.accounting_json()["kont"], COUNT);
    EXPECT_EQ(result.accounting_json()["kont_koncowych"], 1);
    EXPECT_EQ(result.accounting_json()["sprawdzone_obroty"], 1);  // the one leaf's S_6 against its posting
    EXPECT_EQ(result.accounting_json()["sprawdzone_syntetyki"], COUNT - 1);
    EXPECT_EQ(result.accounting_json()["sprawdzone_syntetyki_v3"], COUNT - 1);
    EXPECT_EQ(result.reconciliation.size(), 2u);
}

TEST(AccountingAuditScale, LinesBeyondSixteenBits) {
    std::vector<std::string> body(70'000, "");
    body.push_back(account("100", {{"S_3", "10"}}));
    const model::FileResult result = audit(body);
    ASSERT_EQ(result.issues.size(), 1u);
    EXPECT_EQ(result.issues[0].line, 70'002);
}

TEST(AccountingAuditScale, ThousandAccountCycleReportedOnce) {
    constexpr int SIZE = 1000;
    // A tail t2 -> t1 -> c500 leads into the cycle c0 -> c1 -> ... -> c999 -> c0.
    std::vector<std::string> body = {account("t2", {{"S_3", "t1"}}), account("t1", {{"S_3", "c500"}})};
    for (int i = 0; i < SIZE; ++i) body.push_back(account("c" + std::to_string(i), {{"S_3", "c" + std::to_string((i + 1) % SIZE)}}));
    const model::FileResult result = audit(body);

    std::string chain;
    for (int i = 0; i < SIZE; ++i) chain += "c" + std::to_string((500 + i) % SIZE) + " -> ";
    chain += "c500";
    const long line_of_c500 = 2 + 2 + 500;
    EXPECT_EQ(findings(result),
              (std::vector<std::string>{"BŁĄD | PLAN KONT | CYKL_KONT | Cykliczne powiazania S_3: " + chain + " | " +
                                        std::to_string(line_of_c500)}));
    EXPECT_EQ(result.accounting_json()["kont_koncowych"], 1);  // only t2
}

}  // namespace
}  // namespace veltrona::accounting
