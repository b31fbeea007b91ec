/*
 * Recomputes the turnovers and balances stated in the chart of accounts and reports where the two
 * disagree by more than the tolerance. check_accounts tests each account by itself and sets
 * accounts without children against their postings; check_parents sets each parent against its
 * direct children. A comparison runs only when the amounts it needs are there, and the counters in
 * the result record how many were made. Apart from the whole-year test, a discrepancy gives both a
 * finding and a detail row.
 */
#include "accounting/reconciliation.h"

#include "accounting/step_helpers.h"

#include <utility>

namespace veltrona::accounting {
namespace {

using platform::Decimal;
using Children = std::span<const std::size_t>;

// Covers parents as well as accounts without children, since the equation uses only the account's
// own fields. An account lacking one of the six amounts is left out of the counter too.
void _check_balance(const AccountRegister& accounts, std::size_t index, const Decimal& tolerance,
                    model::FileResult& result) {
    const std::optional<NetBalance> balance = balance_equation(accounts, index);
    if (!balance) return;
    const auto& [stated, computed] = *balance;
    ++figures_of(result).sprawdzone_salda;
    if (!differs(stated, computed, tolerance)) return;
    const AccountRecord& account = accounts[index];
    result.add(model::finding::SALDO_NIEZGODNE,
               "Konto " + account.code + ": saldo netto S_10-S_11=" + stated.to_string() +
                   ", a BO + obroty narastajaco=" + computed.to_string() + "; roznica " +
                   (stated - computed).to_string() + ".",
               {.line = account.line});
    add_detail(result, "S_10-S_11", account.code, "BO + obroty narastajaco", stated, computed, account.line);
}

// In a file for the whole fiscal year the period turnovers and the cumulative ones cover the same
// months, so S_6 should equal S_8 and S_7 should equal S_9. S_6 of 100 beside S_8 of 120 is
// reported at zero tolerance. This test raises no counter and adds no detail row.
void _check_whole_year(const AccountRegister& accounts, std::size_t index, const Decimal& tolerance,
                       model::FileResult& result) {
    for (auto [period_field, cumulative_field] : {std::pair{Field::S_6, Field::S_8}, std::pair{Field::S_7, Field::S_9}}) {
        const Decimal* period = accounts.value(index, period_field);
        const Decimal* cumulative = accounts.value(index, cumulative_field);
        if (!period || !cumulative || !differs(*period, *cumulative, tolerance)) continue;
        const AccountRecord& account = accounts[index];
        result.add(model::finding::CALY_ROK_NARASTAJACO,
                   "Konto " + account.code + ": plik za caly rok; " + std::string(field_name(period_field)) + "=" +
                       period->to_string() + ", " + std::string(field_name(cumulative_field)) + "=" +
                       cumulative->to_string() + ".",
                   {.line = account.line});
    }
}

// Compares S_6 with the sum of the account's debit postings and S_7 with the sum of its credit
// postings, each side separately, so one account can give two findings.
void _check_leaf_turnovers(const Ledger& ledger, std::size_t index, const Decimal& tolerance,
                           model::FileResult& result) {
    const AccountRecord& account = ledger.accounts[index];
    const bool unreadable_posting = ledger.has_unreadable_posting(index);
    const PostingTotals* totals = ledger.own_totals(index);
    for (Field field : {Field::S_6, Field::S_7}) {
        const Decimal* stated = ledger.accounts.value(index, field);
        // A single unreadable posting makes both sums unreliable, so both sides are skipped and
        // pomiete_obroty rises by two for that account; a missing stated amount skips its own side
        // only.
        if (!stated || unreadable_posting) {
            ++figures_of(result).pomiete_obroty;
            continue;
        }
        Decimal computed;
        // Without postings the computed sum stays zero, so an account stating S_6 of 50 that no
        // entry touches is reported with a difference of 50.
        if (totals != nullptr) computed = field == Field::S_6 ? totals->debit : totals->credit;
        ++figures_of(result).sprawdzone_obroty;
        if (!differs(*stated, computed, tolerance)) continue;
        const std::string name(field_name(field));
        result.add(model::finding::NIEZGODNE_OBROTY_KONTA,
                   "Konto " + account.code + ": " + name + " w ZOiS=" + stated->to_string() +
                       ", a suma pozycji KontoZapis=" + computed.to_string() + "; roznica " +
                       (*stated - computed).to_string() + ".",
                   {.line = account.line});
        add_detail(result, name, account.code, "ZOiS / KontoZapis", *stated, computed, account.line);
    }
}

// Callers run this before summing: a child without the amount would make the sum partial, and the
// loops that add the children dereference the pointers without a further test.
bool _all_have(const AccountRegister& accounts, Children children, Field field) {
    for (std::size_t child : children) {
        if (!accounts.value(child, field)) return false;
    }
    return true;
}

// The fields tested and the kind of finding depend on whether the parent has postings of its own.
// Without them, all four fields must equal the children's sums. With them, only S_6 and S_7 are
// tested, and the own postings are added to the children: 300 and 150 from two children plus 50 of
// its own must give 500.
void _check_parent_turnovers(const Ledger& ledger, std::size_t index, Children children, const Decimal& tolerance,
                             model::FileResult& result) {
    const AccountRegister& accounts = ledger.accounts;
    const AccountRecord& parent = accounts[index];
    const PostingTotals* own = ledger.own_totals(index);  // null: no readable posting of its own
    for (Field field : {Field::S_6, Field::S_7, Field::S_8, Field::S_9}) {
        const bool period_field = field == Field::S_6 || field == Field::S_7;
        const Decimal* stated = accounts.value(index, field);
        if (!stated || !_all_have(accounts, children, field)) continue;
        // The own totals are set against period turnovers only, so there is nothing to add to the
        // cumulative S_8 and S_9.
        if (own != nullptr && !period_field) continue;
        // This counter takes only period fields of parents without own postings; the one further
        // down takes every comparison that is made, so the two differ.
        if (own == nullptr && period_field) ++figures_of(result).sprawdzone_syntetyki;
        Decimal computed;
        for (std::size_t child : children) computed += *accounts.value(child, field);
        if (own != nullptr) {
            // Part of the parent's own amounts would be missing from the sum, so the field is
            // dropped before it is counted.
            if (ledger.has_unreadable_posting(index)) continue;
            computed += field == Field::S_6 ? own->debit : own->credit;
        }
        count_up(figures_of(result).sprawdzone_syntetyki_v3);
        if (!differs(*stated, computed, tolerance)) continue;

        const std::string name(field_name(field));
        const bool warning = period_field;  // only S_8 and S_9 without own postings are errors
        // There are three outcomes: S_6 and S_7 without own postings give OBROTY_SYNTETYKI as a
        // warning, S_6 and S_7 with own postings give NIEZGODNA_HIERARCHIA_OBROTOW as a warning,
        // and S_8 and S_9 give that same kind as an error.
        const model::FindingKind& kind = own == nullptr && period_field ? model::finding::OBROTY_SYNTETYKI
                                                                       : model::finding::NIEZGODNA_HIERARCHIA_OBROTOW;
        const char* own_part = own != nullptr ? " i wlasnych zapisow" : "";
        result.add(kind, warning ? model::LEVEL_WARNING : model::LEVEL_ERROR,
                   "Konto nadrzedne " + parent.code + ": " + name + "=" + stated->to_string() +
                       "; suma kont bezposrednio podrzednych" + own_part + "=" + computed.to_string() +
                       "; roznica=" + (*stated - computed).to_string() + ".",
                   {.line = parent.line});
        add_detail(result, name, parent.code, "Suma kont podrzednych", *stated, computed, parent.line);
    }
}

// Compares net balances, not each side, because children may stand on opposite sides: one with 100
// debit and one with 30 credit net to 70, which agrees with a parent showing 70 debit, though its
// debit side alone would not match 100.
void _check_parent_balances(const AccountRegister& accounts, std::size_t index, Children children,
                            const Decimal& tolerance, model::FileResult& result) {
    struct Pair {
        Field debit;
        Field credit;
        const char* label;
    };
    // Opening and closing balances are tested independently, so a gap in one pair does not stop
    // the other. The label appears only in the detail row.
    for (const Pair pair : {Pair{Field::S_4, Field::S_5, "BO"}, Pair{Field::S_10, Field::S_11, "SALDO_KONCOWE"}}) {
        const Decimal* debit = accounts.value(index, pair.debit);
        const Decimal* credit = accounts.value(index, pair.credit);
        if (!debit || !credit || !_all_have(accounts, children, pair.debit) ||
            !_all_have(accounts, children, pair.credit))
            continue;
        const Decimal stated = *debit - *credit;
        Decimal computed;
        for (std::size_t child : children) {
            computed += *accounts.value(child, pair.debit) - *accounts.value(child, pair.credit);
        }
        // Shares its counter with the turnover comparisons of the parents, so the figure is a
        // number of comparisons, not of accounts.
        count_up(figures_of(result).sprawdzone_syntetyki_v3);
        if (!differs(stated, computed, tolerance)) continue;

        const AccountRecord& parent = accounts[index];
        const std::string left(field_name(pair.debit)), right(field_name(pair.credit));
        result.add(model::finding::NIEZGODNE_SALDO_SYNTETYKI,
                   "Konto nadrzedne " + parent.code + ": saldo netto (" + left + "-" + right +
                       ")=" + stated.to_string() + "; suma sald kont bezposrednio podrzednych=" + computed.to_string() +
                       "; roznica=" + (stated - computed).to_string() + ".",
                   {.line = parent.line});
        add_detail(result, left + "-" + right, parent.code,
                    std::string("Suma sald kont podrzednych (") + pair.label + ")", stated, computed, parent.line);
    }
}

}  // namespace

// Debit balances come out positive and credit balances negative. With S_4 of 100, S_8 of 50, S_9
// of 30, S_10 of 120 and zero in S_5 and S_11, the stated net is 120 and the computed one 100 + 50
// - 30 = 120. All six amounts are required; a missing one is not taken as zero.
std::optional<NetBalance> balance_equation(const AccountRegister& accounts, std::size_t index) {
    const Decimal* opening_debit = accounts.value(index, Field::S_4);
    const Decimal* opening_credit = accounts.value(index, Field::S_5);
    const Decimal* cumulative_debit = accounts.value(index, Field::S_8);
    const Decimal* cumulative_credit = accounts.value(index, Field::S_9);
    const Decimal* closing_debit = accounts.value(index, Field::S_10);
    const Decimal* closing_credit = accounts.value(index, Field::S_11);
    if (!opening_debit || !opening_credit || !cumulative_debit || !cumulative_credit || !closing_debit ||
        !closing_credit)
        return std::nullopt;
    return NetBalance{.stated = *closing_debit - *closing_credit,
                      .computed = *opening_debit - *opening_credit + *cumulative_debit - *cumulative_credit};
}

// The difference is reported minus calculated, as in the findings, so a positive one means the
// file states more than was computed. No tolerance is applied here: the checks above call this
// only after differs() has said yes.
void add_detail(model::FileResult& result, std::string_view field, const std::string& account, std::string_view test,
                 const Decimal& reported, const Decimal& calculated, std::optional<long> line) {
    result.add_reconciliation({.account = account,
                               .test = std::string(test),
                               .field = std::string(field),
                               .in_file = reported.to_string(),
                               .computed = calculated.to_string(),
                               .difference = (reported - calculated).to_string(),
                               .line = line});
}

void check_accounts(const Ledger& ledger, const Hierarchy& hierarchy, bool full_fiscal_year,
                    const Decimal& tolerance, model::FileResult& result) {
    for (std::size_t index = 0; index < ledger.accounts.size(); ++index) {
        _check_balance(ledger.accounts, index, tolerance, result);
        // In a file for part of the year the cumulative turnovers may hold earlier months, so a
        // difference from the period ones would mean nothing.
        if (full_fiscal_year) _check_whole_year(ledger.accounts, index, tolerance, result);
        // Parents stop here because their turnovers come from their children; check_parents tests
        // them.
        if (hierarchy.has_children(index)) continue;
        ++figures_of(result).kont_koncowych;
        _check_leaf_turnovers(ledger, index, tolerance, result);
    }
}

// Each parent is set against its direct children only, so a deeper chart is tested level by level,
// every parent in its own turn.
void check_parents(const Ledger& ledger, const Hierarchy& hierarchy, const Decimal& tolerance,
                   model::FileResult& result) {
    for (std::size_t index : hierarchy.parents()) {
        _check_parent_turnovers(ledger, index, hierarchy.children(index), tolerance, result);
        // With postings of its own, a parent's balance need not equal the sum of its children's
        // balances, so only its turnovers are tested.
        if (ledger.own_totals(index) == nullptr) {
            _check_parent_balances(ledger.accounts, index, hierarchy.children(index), tolerance, result);
        }
    }
}

}  // namespace veltrona::accounting
