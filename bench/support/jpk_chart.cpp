#include "bench/support/jpk_chart.h"

#include <algorithm>
#include <array>

namespace veltrona::bench {
namespace {

using namespace std::string_view_literals;

constexpr std::array<AccountClass, 14> CLASSES = {{
    {"Środki trwałe", "A.I", "", OpeningSide::debit},
    {"Rachunki bankowe", "B.III.1", "", OpeningSide::debit},
    {"Rozrachunki z odbiorcami", "B.II.2", "", OpeningSide::debit},
    {"Rozrachunki z dostawcami", "P.B.III.3", "", OpeningSide::credit},
    {"Rozrachunki z tytułu VAT", "P.B.III.2", "", OpeningSide::credit},
    {"Materiały", "B.I.1", "", OpeningSide::debit},
    {"Usługi obce", "RZIS.B.III", "PD4", OpeningSide::none},
    {"Wynagrodzenia", "RZIS.B.V", "PD4", OpeningSide::none},
    {"Koszty finansowe", "RZIS.L", "PD5", OpeningSide::none},
    {"Przychody ze sprzedaży usług", "RZIS.A.I", "PD1", OpeningSide::none},
    {"Przychody ze sprzedaży towarów", "RZIS.A.II", "PD1", OpeningSide::none},
    {"Przychody finansowe", "RZIS.G", "PD2", OpeningSide::none},
    {"Kapitał zakładowy", "P.A.I", "", OpeningSide::credit},
    {"Pozostałe koszty operacyjne", "RZIS.F", "", OpeningSide::none},
}};

constexpr std::string_view ACCOUNT_INDENT = "      ";

Account _account(std::string code, const AccountClass& kind, std::size_t parent) {
    Account account;
    account.name = std::string(kind.name) + " " + code;
    account.code = std::move(code);
    account.kind = &kind;
    account.parent = parent;
    return account;
}

std::string _child_code(const std::string& parent, std::uint64_t number, int digits) {
    std::string code = parent + "-";
    append_number(code, number, digits);
    return code;
}

}  // namespace

Chart make_chart(std::uint32_t count, Random& random) {
    const std::uint32_t tops = std::clamp<std::uint32_t>(count / 40, 1, 900);
    const std::uint32_t middles = std::max(tops, count / 8);
    const std::uint32_t leaves = count - tops - middles;  // never fewer than the middle accounts

    Chart chart;
    chart.accounts.reserve(count);
    chart.leaves.reserve(leaves);
    // Middle account m belongs to top m % tops, leaf l to middle l % middles.
    for (std::uint32_t top = 0; top < tops; ++top) {
        const AccountClass& kind = CLASSES[top % CLASSES.size()];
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
                const std::int64_t opening = static_cast<std::int64_t>(random.below(10'000'000));
                if (kind.opening == OpeningSide::debit) account.opening_debit = opening;
                if (kind.opening == OpeningSide::credit) account.opening_credit = opening;
                chart.leaves.push_back(chart.accounts.size());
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
        if (account.leaf) {
            const std::int64_t net = account.opening_debit - account.opening_credit + account.debit - account.credit;
            account.closing_debit = net > 0 ? net : 0;
            account.closing_credit = net < 0 ? -net : 0;
        }
        if (account.parent == NO_PARENT) continue;
        Account& parent = chart.accounts[account.parent];
        parent.opening_debit += account.opening_debit;
        parent.opening_credit += account.opening_credit;
        parent.debit += account.debit;
        parent.credit += account.credit;
        parent.closing_debit += account.closing_debit;
        parent.closing_credit += account.closing_credit;
    }
}

void append_account(std::string& out, const Account& account) {
    out += "    <tns:ZOiS7>\n"sv;
    append_field(out, ACCOUNT_INDENT, "S_1", account.code);
    append_field(out, ACCOUNT_INDENT, "S_2", account.name);
    if (account.parent != NO_PARENT) {
        // The parent's code is this code without its last "-" segment.
        append_field(out, ACCOUNT_INDENT, "S_3", std::string_view(account.code).substr(0, account.code.rfind('-')));
    }
    append_amount_field(out, ACCOUNT_INDENT, "S_4", account.opening_debit);
    append_amount_field(out, ACCOUNT_INDENT, "S_5", account.opening_credit);
    append_amount_field(out, ACCOUNT_INDENT, "S_6", account.debit);
    append_amount_field(out, ACCOUNT_INDENT, "S_7", account.credit);
    append_amount_field(out, ACCOUNT_INDENT, "S_8", account.debit);
    append_amount_field(out, ACCOUNT_INDENT, "S_9", account.credit);
    append_amount_field(out, ACCOUNT_INDENT, "S_10", account.closing_debit);
    append_amount_field(out, ACCOUNT_INDENT, "S_11", account.closing_credit);
    append_field(out, ACCOUNT_INDENT, "S_12_1", account.kind->statement_mark);
    if (account.leaf && !account.kind->tax_mark.empty()) append_field(out, ACCOUNT_INDENT, "S_12_3", account.kind->tax_mark);
    out += "    </tns:ZOiS7>\n"sv;
}

}  // namespace veltrona::bench
