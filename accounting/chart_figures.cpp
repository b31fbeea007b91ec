/*
 * Turns each registered account into a row of text figures, setting what the file states beside
 * what the audit computes. A figure that cannot be given stays an empty string, which keeps it
 * distinct from a computed zero. Ledger and hierarchy are addressed by the same register index, so
 * both must describe the same accounts.
 */
#include "accounting/chart_figures.h"

#include "accounting/reconciliation.h"

namespace veltrona::accounting {
namespace {

using platform::Decimal;

std::string _text(const Decimal* value) { return value != nullptr ? value->to_string() : std::string(); }

model::ChartRow _row(const Ledger& ledger, const Hierarchy& hierarchy, std::size_t index) {
    const AccountRegister& accounts = ledger.accounts;
    const AccountRecord& account = accounts[index];
    model::ChartRow row{.code = account.code,
                        .name = account.name,
                        .parent = account.parent,
                        .mark = account.tag_kr,
                        .mark_2 = account.tag_2,
                        .mark_pd = account.tag,
                        .leaf = !hierarchy.has_children(index),
                        .line = account.line};
    // The position in FIELD_NAMES is cast straight to Field, so the names, the enum and in_file
    // must keep the same order.
    for (std::size_t field = 0; field < FIELD_NAMES.size(); ++field)
        row.in_file[field] = _text(accounts.value(index, static_cast<Field>(field)));
    // One unreadable posting leaves the sums and differences blank, since a partial total would
    // look like a real one.
    if (!ledger.has_unreadable_posting(index)) {
        const PostingTotals* totals = ledger.own_totals(index);
        // No totals means no postings, which counts as 0 on both sides.
        const Decimal debit = totals != nullptr ? totals->debit : Decimal();
        const Decimal credit = totals != nullptr ? totals->credit : Decimal();
        row.debit_postings = debit.to_string();
        row.credit_postings = credit.to_string();
        if (row.leaf) {
            // Stated minus posted: S_6 of 100 against postings of 80 gives 20. Accounts with
            // children get no difference, as only their own postings are summed here.
            if (const Decimal* s6 = accounts.value(index, Field::S_6)) row.debit_difference = (*s6 - debit).to_string();
            if (const Decimal* s7 = accounts.value(index, Field::S_7))
                row.credit_difference = (*s7 - credit).to_string();
        }
    }
    // Without a balance equation for the account, its three cells stay empty.
    if (const std::optional<NetBalance> balance = balance_equation(accounts, index)) {
        row.balance_in_file = balance->stated.to_string();
        row.balance_computed = balance->computed.to_string();
        row.balance_difference = (balance->stated - balance->computed).to_string();
    }
    return row;
}

}  // namespace

void fill_chart_table(const Ledger& ledger, const Hierarchy& hierarchy, model::ChartTable& table) {
    // Starting from an empty table keeps a second call from doubling the rows.
    table = model::ChartTable();
    for (std::size_t index = 0; index < ledger.accounts.size(); ++index) table.add(_row(ledger, hierarchy, index));
}

}  // namespace veltrona::accounting
