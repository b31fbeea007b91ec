/*
 * Builds a three-level chart of accounts, computes its balances and writes its records. make_chart
 * lays out the accounts depth first and links each to its parent by index; turnovers are then
 * added to the leaves, roll_up derives closing balances and sums them into the parents, and
 * append_account prints the result. roll_up adds to what the parents already hold, so it may run
 * only once per period, with start_next_period between two runs.
 */
#include "bench/support/jpk_chart.h"

#include "bench/support/jpk_tax_marks.h"

#include <algorithm>

namespace veltrona::bench {
namespace {

using namespace std::string_view_literals;

// Top account t takes class t % 22: the first classes mix balance, profit and loss and
// off-balance accounts, so that small charts have some of each. With 22 top accounts
// (880 accounts) every one of the 28 tax marks is used.
constexpr std::array<AccountClass, 22> CLASSES = {{
    {"Rachunki bankowe", "BABIII1c1_SPKR", 0, {}, OpeningSide::debit},
    {"Przychody ze sprzedaży usług", "RPAI_RKAI_POZ", 3, {"", "PD1", "PD1_1"}, OpeningSide::none},
    {"Ewidencja pozabilansowa – przychody zwolnione", "INNE", 4, {"PD1_PB", "PD1_PB_1", "PD1_PB_2", "PD1_PB_3"},
     OpeningSide::none},
    {"Usługi obce", "RPBIII", 3, {"", "PD4", "PD4_1"}, OpeningSide::none},
    {"Rozrachunki z odbiorcami", "BABII3a_D12", 0, {}, OpeningSide::debit},
    {"Ewidencja pozabilansowa – koszty NKUP", "INNE", 4, {"PD4_PB", "PD4_PB_1", "PD4_PB_2", "PD4_PB_3"},
     OpeningSide::none},
    {"Rozrachunki z dostawcami", "BPBIII3d_D12", 0, {}, OpeningSide::credit},
    {"Przychody finansowe – odsetki", "RPGII_RKJII_POZ", 2, {"PD2", ""}, OpeningSide::none},
    {"Wynagrodzenia", "RPBV", 3, {"", "PD4_2", "PD5"}, OpeningSide::none},
    {"Ewidencja pozabilansowa – różnice przejściowe", "INNE", 4, {"PD3_PB", "PD6_PB", "PD2_PB", "PD5_PB"},
     OpeningSide::none},
    {"Środki trwałe – maszyny poligraficzne", "BAAII1c_W", 0, {}, OpeningSide::debit},
    {"Umorzenie maszyn poligraficznych", "BAAII1c_U", 0, {}, OpeningSide::credit},
    {"Materiały", "BABI1", 0, {}, OpeningSide::debit},
    {"Rozrachunki z tytułu podatków", "BPBIII3g", 0, {}, OpeningSide::credit},
    {"Przychody ze sprzedaży towarów", "RPAIV_RKAII_POZ", 3, {"", "PD1", "PD1_2"}, OpeningSide::none},
    {"Ewidencja pozabilansowa – ulga B+R i IP Box", "INNE", 3, {"PD7_PB", "PD8_PB_1", "PD8_PB_2"}, OpeningSide::none},
    {"Koszty finansowe – odsetki", "RPHI_RKKI_POZ", 3, {"PD5", "", "PD4_3"}, OpeningSide::none},
    {"Kapitał zakładowy", "BPAI", 0, {}, OpeningSide::credit},
    {"Pozostałe koszty operacyjne", "RPEIII_RKHIII_P", 2, {"", "PD4"}, OpeningSide::none},
    {"Prace badawczo-rozwojowe", "RPBVII", 3, {"PD7", "PD8_2", ""}, OpeningSide::none},
    {"Przychody z licencji", "RPAI_RKAI_POZ", 2, {"PD8_1", ""}, OpeningSide::none},
    {"Dotacje", "RPDII_RKGII", 2, {"PD1_3", "PD2"}, OpeningSide::none},
}};

constexpr std::string_view ACCOUNT_INDENT = "      ";

// The name has to be built before the code is moved away. Only a pointer to the class is kept, so
// the class must outlive the account; make_chart passes elements of the constant CLASSES.
Account _account(std::string code, const AccountClass& kind, std::size_t parent) {
    Account account;
    account.name = std::string(kind.name) + " " + code;
    account.code = std::move(code);
    account.kind = &kind;
    account.parent = parent;
    return account;
}

// The "-" put here is what append_account later searches for to get the parent's code back.
std::string _child_code(const std::string& parent, std::uint64_t number, int digits) {
    std::string code = parent + "-";
    append_number(code, number, digits);
    return code;
}

}  // namespace

Chart make_chart(std::uint32_t count, Random& random) {
    // The cap of 900 keeps top codes at three digits, as 100 + 899 = 999. For 1000 accounts this
    // gives 25 top, 125 middle and 850 leaf accounts; for the minimum of 3 it gives one of each.
    const std::uint32_t tops = std::clamp<std::uint32_t>(count / 40, 1, 900);
    const std::uint32_t middles = std::max(tops, count / 8);
    const std::uint32_t leaves = count - tops - middles;  // never fewer than the middle accounts

    Chart chart;
    chart.accounts.reserve(count);
    chart.leaves.reserve(leaves);
    // Middle account m belongs to top m % tops, leaf l to middle l % middles; the leaves
    // of a class take its tax marks in turn.
    std::array<std::size_t, CLASSES.size()> marks_used{};
    // The loops step through the numbers of one parent at a time, which gives the depth-first
    // order roll_up depends on. With 25 top and 125 middle accounts, top 0 gets the middles 0, 25,
    // 50, 75 and 100, numbered 1 to 5 by middle / tops + 1.
    for (std::uint32_t top = 0; top < tops; ++top) {
        const std::size_t class_index = top % CLASSES.size();
        const AccountClass& kind = CLASSES[class_index];
        // The size before the push is the position the account will get; its children store it as
        // their parent.
        const std::size_t top_index = chart.accounts.size();
        chart.accounts.push_back(_account(std::to_string(100 + top), kind, NO_PARENT));
        chart.accounts[top_index].leaf = false;
        for (std::uint32_t middle = top; middle < middles; middle += tops) {
            const std::size_t middle_index = chart.accounts.size();
            chart.accounts.push_back(
                _account(_child_code(chart.accounts[top_index].code, middle / tops + 1, 2), kind, top_index));
            chart.accounts[middle_index].leaf = false;
            for (std::uint32_t leaf = middle; leaf < leaves; leaf += middles) {
                Account account =
                    _account(_child_code(chart.accounts[middle_index].code, leaf / middles + 1, 3), kind, middle_index);
                // The check also guards the modulo against a count of 0. The counter belongs to
                // the class, so it runs on across middle accounts and across top accounts of the
                // same class: with the marks "", PD1 and PD1_1 the fourth leaf gets "" again.
                if (kind.tax_mark_count > 0) account.tax_mark = kind.tax_marks[marks_used[class_index]++ % kind.tax_mark_count];
                // Drawn for every leaf, even where the class has no opening side, so the number of
                // draws depends on the number of leaves alone.
                const std::int64_t opening = static_cast<std::int64_t>(random.below(10'000'000));
                if (kind.opening == OpeningSide::debit) account.opening_debit = opening;
                if (kind.opening == OpeningSide::credit) account.opening_credit = opening;
                const std::size_t index = chart.accounts.size();
                chart.leaves.push_back(index);
                (is_off_balance_mark(account.tax_mark) ? chart.off_balance_leaves : chart.balance_leaves).push_back(index);
                // Comes last because the move empties the account, whose tax mark is still read
                // when the leaf is sorted into one of the two lists.
                chart.accounts.push_back(std::move(account));
            }
        }
    }
    return chart;
}

void roll_up(Chart& chart) {
    // Children come after their parents, so a backward walk finishes every child first.
    for (std::size_t index = chart.accounts.size(); index-- > 0;) {
        Account& account = chart.accounts[index];
        // Only leaves are netted; a parent sums both sides separately and can show both. Children
        // closing at 50 debit and 20 credit give a parent with 50 and 20, not 30.
        if (account.leaf) {
            // Uses the turnover since the start of the year, because the opening balance is that
            // of the year. Opening debit 100, debits 30 and credits 150 give -20, so a closing
            // credit of 20.
            const std::int64_t net = account.opening_debit - account.opening_credit + cumulative_debit(account) -
                                     cumulative_credit(account);
            account.closing_debit = net > 0 ? net : 0;
            account.closing_credit = net < 0 ? -net : 0;
        }
        // NO_PARENT is no valid index, so top accounts must stop here.
        if (account.parent == NO_PARENT) continue;
        Account& parent = chart.accounts[account.parent];
        parent.opening_debit += account.opening_debit;
        parent.opening_credit += account.opening_credit;
        parent.debit += account.debit;
        parent.credit += account.credit;
        parent.earlier_debit += account.earlier_debit;
        parent.earlier_credit += account.earlier_credit;
        parent.closing_debit += account.closing_debit;
        parent.closing_credit += account.closing_credit;
    }
}

// Leaves keep their opening balance, as it belongs to the year. After debits of 30 in one period
// and 20 in the next, S_6 shows 20 and S_8 shows 50. Closing balances of leaves can stay, since
// roll_up overwrites them, but those of parents are added to and must start from 0.
void start_next_period(Chart& chart) {
    for (Account& account : chart.accounts) {
        if (account.leaf) {
            account.earlier_debit += account.debit;
            account.earlier_credit += account.credit;
        } else {
            account.opening_debit = account.opening_credit = 0;
            account.earlier_debit = account.earlier_credit = 0;
            account.closing_debit = account.closing_credit = 0;
        }
        account.debit = account.credit = 0;
    }
}

// Expects a chart that has been through roll_up; before that, the closing balances and the
// parents' sums aren't filled in.
void append_account(std::string& out, const Account& account, const Tags& tags) {
    tags.open_line(out, "    ", "ZOiS7");
    tags.field(out, ACCOUNT_INDENT, "S_1", account.code);
    tags.field(out, ACCOUNT_INDENT, "S_2", account.name);
    // The parent's code is this code without its last "-" segment; a top account names
    // itself, which stands for "no parent".
    const std::size_t last_dash = account.code.rfind('-');
    tags.field(out, ACCOUNT_INDENT, "S_3",
               account.parent == NO_PARENT ? std::string_view(account.code)
                                           : std::string_view(account.code).substr(0, last_dash));
    tags.amount_field(out, ACCOUNT_INDENT, "S_4", account.opening_debit);
    tags.amount_field(out, ACCOUNT_INDENT, "S_5", account.opening_credit);
    tags.amount_field(out, ACCOUNT_INDENT, "S_6", account.debit);
    tags.amount_field(out, ACCOUNT_INDENT, "S_7", account.credit);
    tags.amount_field(out, ACCOUNT_INDENT, "S_8", cumulative_debit(account));
    tags.amount_field(out, ACCOUNT_INDENT, "S_9", cumulative_credit(account));
    tags.amount_field(out, ACCOUNT_INDENT, "S_10", account.closing_debit);
    tags.amount_field(out, ACCOUNT_INDENT, "S_11", account.closing_credit);
    tags.field(out, ACCOUNT_INDENT, "S_12_1", account.kind->statement_mark);
    // A leaf without a tax mark, like every top and middle account, gets no S_12_3 element at all
    // rather than an empty one.
    if (!account.tax_mark.empty()) tags.field(out, ACCOUNT_INDENT, "S_12_3", account.tax_mark);
    tags.close_line(out, "    ", "ZOiS7");
}

}  // namespace veltrona::bench
