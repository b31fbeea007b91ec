/*
 * Tests journal entries one at a time as the caller passes them in, then runs the closing steps
 * that need the ledger and the RPD element. JournalEntryChecks remembers the pairs it has seen
 * between calls, so a finding can depend on earlier entries. finish_journal_checks compares marks
 * and amounts with the control inputs, then builds the tax rows and counts them. Findings and rows
 * go to the caller's result; an amount that cannot be read stops its comparison instead of
 * counting as zero.
 */
#include "accounting/journal_checks.h"

#include "accounting/step_helpers.h"
#include "model/element.h"
#include "model/tax_marks.h"
#include "platform/text.h"

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace veltrona::accounting {
namespace {

using platform::Decimal;

// A tax-mark group set beside an RPD field; revenues count credit minus debit, costs the reverse.
struct TaxGroup {
    const char* prefix;
    const char* rpd_field;
    bool credit_minus_debit;
};
constexpr TaxGroup CATEGORIES[] = {
    {"PD1", "K_1", true},
    {"PD2", "K_2", true},
    {"PD4", "K_4", false},
    {"PD5", "K_5", false},
};

// Matches the bare prefix or the prefix followed by an underscore: for PD1, both "PD1" and "PD1_A"
// belong, while "PD10" does not, which a plain starts_with would let in.
bool _in_group(std::string_view tag, std::string_view prefix) {
    return tag.starts_with(prefix) && (tag.size() == prefix.size() || tag[prefix.size()] == '_');
}

std::string _mark_or_none(const std::string& mark) {
    return mark.empty() ? "(brak)" : mark;
}

struct EntryTotals {
    Decimal debit;
    Decimal credit;
    bool off_balance = false;
};

// Codes of the registered off-balance accounts; most charts have none.
StringSet _off_balance_accounts(const AccountRegister& accounts) {
    StringSet codes;
    for (std::size_t index = 0; index < accounts.size(); ++index) {
        if (model::is_off_balance_mark(accounts[index].tag)) codes.insert(accounts[index].code);
    }
    return codes;
}

// The sums of an entry's direct KontoZapis children; no value when an amount cannot be read.
std::optional<EntryTotals> _entry_totals(std::span<const PostingFields> postings,
                                         const StringSet& off_balance_accounts) {
    // The sums start at zero. An unreadable amount ends the loop at once and discards the
    // off-balance flag too, so such an entry is counted neither as tested nor as skipped.
    EntryTotals totals;
    for (const PostingFields& posting : postings) {
        if (!off_balance_accounts.empty() && off_balance_accounts.contains(posting.code)) totals.off_balance = true;
        if (!posting.debit || !posting.credit) return std::nullopt;
        totals.debit += *posting.debit;
        totals.credit += *posting.credit;
    }
    return totals;
}

// Runs three tests in turn: repeated number, date, balance. The first two report and go on, so one
// entry can give several findings; the early returns further down concern the balance test only.
void _check_journal_entry(model::Element entry, std::span<const PostingFields> postings, const AuditPeriod& period,
                          const AccountingOptions& options, const StringSet& off_balance_accounts,
                          platform::CompactStringMap<std::optional<long>>& first_seen, std::string& pair,
                          model::FileResult& result, EntryCounts& counts) {
    const std::optional<long> line = line_of(entry);
    const std::string_view number = model::child_view(entry, "D_1");
    const std::string_view journal = model::child_view(entry, "D_2");
    // An entry without a number is not tested for repetition; otherwise all unnumbered entries of
    // a journal would be reported as repeats of each other.
    if (!number.empty()) {
        // XML text never holds a NUL, so the two joined by one tell every pair apart.
        pair.assign(journal);
        pair += '\0';
        pair += number;
        auto [first_line, inserted] = first_seen.try_emplace(pair, line);
        if (!inserted) {
            result.add(model::finding::POWTORZONY_D1,
                       "Powtorzony D_1=" + platform::quoted(number) + " w dzienniku " + platform::quoted(journal) +
                           "; poprzednio w wierszu " + std::to_string(first_line.value_or(0)) + ".",
                       {.line = line});
        }
    }

    const std::optional<Date> booked = parse_date(model::child_view(entry, "D_8"));
    // Both bounds belong to the period: an entry booked on DataOd or DataDo itself passes. With
    // either bound or D_8 unreadable, nothing is compared.
    if (booked && period.start && period.end && (*booked < *period.start || *booked > *period.end)) {
        result.add(model::finding::ZAPIS_POZA_OKRESEM,
                   "Dziennik D_1=" + platform::quoted(number) + ": D_8=" + booked->to_string() +
                       " poza zakresem DataOd-DataDo.",
                   {.line = line});
    }

    if (postings.empty()) return;  // reported by the supplementary checks
    const std::optional<EntryTotals> totals = _entry_totals(postings, off_balance_accounts);
    if (!totals) return;  // an unreadable amount: reported by the business checks
    // One posting on an off-balance account takes the whole entry out of the balance test, since
    // its two sides need not match.
    if (totals->off_balance) {
        ++counts.pomiete_dekrety_pozabilansowe;
        return;
    }
    // Counted before the comparison, so the counter covers balanced and unbalanced entries alike.
    ++counts.sprawdzone_dekrety;
    if (!differs(totals->debit, totals->credit, options.tolerance)) return;
    result.add(model::finding::DEKRET_NIEBILANSOWANY,
               "Dziennik D_1=" + platform::quoted(number) + " (" + std::string(journal) +
                   "): suma Wn=" + totals->debit.to_string() +
                   ", Ma=" + totals->credit.to_string() + ", roznica " + (totals->debit - totals->credit).to_string() +
                   ".",
               {.line = line});
}

// Goes through the control map, not the chart: a registered account that the map does not name
// gives no finding. An empty expected mark is a real expectation, met only by an account whose
// mark is empty.
void _check_expected_marks(const JournalInput& input, model::FileResult& result) {
    const AccountRegister& accounts = input.ledger.accounts;
    for (const auto& [code, expected] : input.options.expected_pd) {
        const std::optional<std::size_t> index = accounts.find(code);
        if (!index) {
            result.add(model::finding::KONTO_MAPY_NIEOBECNE,
                       "Konto " + code + " z mapy kontrolnej nie wystepuje w ZOiS.");
            continue;
        }
        const AccountRecord& account = accounts[*index];
        if (account.tag == expected) continue;
        result.add(model::finding::ZNACZNIK_INNY_NIZ_MAPA,
                   "Konto " + code + ": S_12_3=" + _mark_or_none(account.tag) + ", a mapa kontrolna wskazuje " +
                       _mark_or_none(expected) + ".",
                   {.line = account.line});
    }
}

void _check_expected_rpd(const JournalInput& input, model::FileResult& result) {
    const std::optional<long> line = line_of(input.rpd);  // no line without an RPD element
    for (const auto& [field, expected] : input.options.expected_rpd) {
        const std::string text = model::child_text(input.rpd, field);
        // An empty field counts as zero here: with 100 expected and no K_1, the finding shows a
        // difference of -100. Only text that is present but unreadable is reported as invalid.
        const Amount value = text.empty() ? Amount(Decimal()) : number(text);
        if (!value) {
            result.add(model::finding::NIEPRAWIDLOWE_RPD,
                       field + ": nie mozna odczytac wartosci do porownania z zestawieniem zewnetrznym.",
                       {.line = line});
            continue;
        }
        if (!differs(*value, expected, input.options.tolerance)) continue;
        result.add(model::finding::RPD_ROZNICA_Z_OCZEKIWANA,
                   field + ": w XML=" + value->to_string() + "; w kontrolnym CSV=" + expected.to_string() +
                       "; roznica=" + (*value - expected).to_string() + ".",
                   {.line = line});
    }
}

void _build_tax_summary(const JournalInput& input, model::FileResult& result) {
    const std::optional<long> rpd_line = line_of(input.rpd);  // no line without an RPD element
    for (const TaxGroup& group : CATEGORIES) {
        std::int64_t members = 0;
        bool complete = true;
        Decimal total;
        const AccountRegister& accounts = input.ledger.accounts;
        for (std::size_t index = 0; index < accounts.size(); ++index) {
            // Only accounts without children are summed, since a parent's turnovers normally
            // repeat those of its children and would be counted twice. A mark set on a parent
            // alone therefore adds nothing to the group.
            if (!_in_group(accounts[index].tag, group.prefix) || input.hierarchy.has_children(index)) continue;
            ++members;
            const Decimal* debit = accounts.value(index, Field::S_8);
            const Decimal* credit = accounts.value(index, Field::S_9);
            if (!debit || !credit) {
                // The account still counts as a member, but the total is now partial: the row
                // shows "niepelne" and the group is not compared with RPD.
                complete = false;
                continue;
            }
            // S_8 of 20 and S_9 of 500 add 480 to PD1; S_8 of 300 and S_9 of 50 add 250 to PD4.
            total += group.credit_minus_debit ? *credit - *debit : *debit - *credit;
        }
        if (members == 0) continue;

        const std::string rpd_text = model::child_text(input.rpd, group.rpd_field);
        // Unlike in the expected-value check, an empty field means no reported value here, not
        // zero, so the group keeps its row but is not compared.
        const Amount reported = rpd_text.empty() ? std::nullopt : number(rpd_text);
        const bool compared = input.period.full_tax_year && reported && complete;

        // The row is added before the tolerance test, so groups that agree or could not be
        // compared are shown as well; only a group without member accounts has none.
        result.tax_summary.push_back({.mark = group.prefix,
                                      .rpd_field = group.rpd_field,
                                      .accounts = static_cast<std::int64_t>(members),
                                      .net_turnover = complete ? total.to_string() : "niepelne",
                                      .rpd = reported ? reported->to_string() : "",
                                      .comparison = compared ? "ORIENTACYJNE" : "NIE POROWNANO",
                                      .difference = compared ? (*reported - total).to_string() : ""});

        if (!compared || !differs(*reported, total, input.options.tolerance)) continue;
        result.add(model::finding::RPD_PD_DO_WYJASNIENIA,
                   std::string(group.rpd_field) + "=" + reported->to_string() +
                       ", a obroty netto kont ze znacznikiem " + group.prefix + "=" + total.to_string() +
                       ". Porownanie orientacyjne, wymaga analizy zasad ewidencji; nie oznacza automatycznie "
                       "bledu podatkowego.",
                   {.line = rpd_line});
    }
}

}  // namespace

// The register is walked once, here, to collect the off-balance codes; check() then looks postings
// up in that set.
JournalEntryChecks::JournalEntryChecks(const AccountRegister& accounts, const AuditPeriod& period,
                                       const AccountingOptions& options)
    : JournalEntryChecks(_off_balance_accounts(accounts), period, options) {}

// The period is copied but the options are kept by reference, so they must outlive this object.
JournalEntryChecks::JournalEntryChecks(StringSet off_balance_accounts, const AuditPeriod& period,
                                       const AccountingOptions& options)
    : period_(period), options_(options), off_balance_accounts_(std::move(off_balance_accounts)) {}

// Use one object for all entries of a document and a new one for the next: the seen pairs are
// never cleared, so numbers from one file would be reported as repeats in another.
void JournalEntryChecks::check(model::Element entry, std::span<const PostingFields> postings, model::FileResult& result,
                               EntryCounts& counts) {
    _check_journal_entry(entry, postings, period_, options_, off_balance_accounts_, first_seen_, pair_, result, counts);
}

void finish_journal_checks(const JournalInput& input, model::FileResult& result) {
    _check_expected_marks(input, result);
    _check_expected_rpd(input, result);
    _build_tax_summary(input, result);
    // Must follow the tax summary, because it counts the rows that step has just added.
    if (result.audit) result.audit->grupy_pd = static_cast<std::int64_t>(result.tax_summary.size());
}

}  // namespace veltrona::accounting
