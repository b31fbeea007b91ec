/*
 * Tests whether one year's closing balances arrive unchanged as the next year's opening ones.
 * PreviousYearCheck is built with the previous year, receives candidate files through compare, and
 * gives its result away in finish, which must therefore come last. compare lets follows decide
 * whether a file belongs to the next year, then appends what compare_years finds. The result's
 * list of file names doubles as state: the previous file stands first, and a list of one name
 * means nothing was compared.
 */
#include "accounting/year_comparison.h"

#include "platform/calendar.h"
#include "platform/utf8_path.h"

#include <array>
#include <iterator>
#include <string_view>

namespace veltrona::accounting {
namespace {

using model::AccountFigures;
using model::AmountField;
using model::Issue;

// The order must be that of AccountFigures::marks, since compare_years uses one index for both.
constexpr std::array<const char*, 3> MARK_NAMES = {"S_12_1", "S_12_2", "S_12_3"};

std::string _quoted_mark(const std::string& mark) { return mark.empty() ? "brak" : "„" + mark + "”"; }

Issue _finding(const model::FindingKind& kind, std::string message, const std::string& account,
               const AccountFigures& figures, const std::string& place) {
    return cross_file_finding(kind, std::move(message), place, account, &figures);
}

}  // namespace


bool follows(const model::YearFigures& previous, const model::YearFigures& current) {
    // Testing one side for empty is enough, since the two must also be equal; without it, two
    // files lacking a NIP would count as one taxpayer.
    if (previous.nip.empty() || previous.nip != current.nip) return false;
    const auto previous_end = platform::parse_iso_date(previous.year_to);
    const auto current_start = platform::parse_iso_date(current.year_from);
    if (!previous_end || !current_start) return false;
    // Day numbers carry the step over month and year ends: 2023-12-31 is followed by 2024-01-01,
    // while 2024-01-02 gives false. The dates are those of the tax year, so several files for
    // parts of the next year can all match.
    return platform::days_since_epoch(*current_start) == platform::days_since_epoch(*previous_end) + 1;
}

std::vector<Issue> compare_years(const model::YearFigures& previous, const model::YearFigures& current,
                                 const std::string& place) {
    std::vector<Issue> findings;
    for (const auto& [code, last] : previous.accounts) {
        // An amount that could not be read leaves the account's figures incomplete, so a
        // difference would say nothing about the carry-over.
        if (last.unreadable) continue;
        const platform::Decimal closing_debit = last.amount(AmountField::S_10);
        const platform::Decimal closing_credit = last.amount(AmountField::S_11);
        const auto found = current.accounts.find(code);
        if (found == current.accounts.end()) {
            // An account that closed with zero on both sides may disappear, as there was nothing
            // to carry over.
            if (closing_debit.is_zero() && closing_credit.is_zero()) continue;
            // A missing account counts as opening with zero, hence zero minus the closing side: a
            // closing debit of 150.00 gives a Wn difference of -150.00.
            findings.push_back(_finding(model::finding::BO_NIEZGODNY_Z_BZ,
                                        "Konto " + code + " zamknęło poprzedni rok saldem (" +
                                            sides("S_10", closing_debit, "S_11", closing_credit) +
                                            "), a w tym roku go nie ma; różnica Wn " +
                                            polish_amount(platform::Decimal() - closing_debit) + ", Ma " +
                                            polish_amount(platform::Decimal() - closing_credit) + ".",
                                        code, last, place));
            continue;
        }
        const AccountFigures& now = found->second;
        if (now.unreadable) continue;
        const platform::Decimal opening_debit = now.amount(AmountField::S_4);
        const platform::Decimal opening_credit = now.amount(AmountField::S_5);
        // No tolerance applies, and each side is tested alone. Closing 500.00 debit and 200.00
        // credit against opening 300.00 and 0.00 has the same net of 300.00, yet is reported with
        // -200.00 on both sides.
        if (opening_debit != closing_debit || opening_credit != closing_credit) {
            findings.push_back(_finding(model::finding::BO_NIEZGODNY_Z_BZ,
                                        "Konto " + code + ": bilans otwarcia (" +
                                            sides("S_4", opening_debit, "S_5", opening_credit) +
                                            ") różni się od bilansu zamknięcia poprzedniego roku (" +
                                            sides("S_10", closing_debit, "S_11", closing_credit) +
                                            "); różnica Wn " + polish_amount(opening_debit - closing_debit) +
                                            ", Ma " + polish_amount(opening_credit - closing_credit) + ".",
                                        code, now, place));
        }
        for (std::size_t i = 0; i < MARK_NAMES.size(); ++i) {
            if (last.marks[i] == now.marks[i]) continue;
            findings.push_back(_finding(model::finding::ZNACZNIK_ZMIENIONY,
                                        "Konto " + code + ": znacznik " + MARK_NAMES[i] +
                                            " zmienił się od poprzedniego roku: był " +
                                            _quoted_mark(last.marks[i]) + ", jest " + _quoted_mark(now.marks[i]) +
                                            ".",
                                        code, now, place));
        }
    }
    for (const auto& [code, now] : current.accounts) {
        // contains is also true for accounts whose previous figures were unreadable: they existed,
        // so they are not reported as new.
        if (now.unreadable || previous.accounts.contains(code)) continue;
        const platform::Decimal opening_debit = now.amount(AmountField::S_4);
        const platform::Decimal opening_credit = now.amount(AmountField::S_5);
        if (opening_debit.is_zero() && opening_credit.is_zero()) continue;
        findings.push_back(_finding(model::finding::NOWE_KONTO_Z_BO,
                                    "Konto " + code + " ma bilans otwarcia (" +
                                        sides("S_4", opening_debit, "S_5", opening_credit) +
                                        "), a w poprzednim roku go nie było.",
                                    code, now, place));
    }
    return findings;
}

PreviousYearCheck::PreviousYearCheck(std::string previous_file, std::optional<model::YearFigures> previous)
    : previous_(std::move(previous)), result_{PREVIOUS_YEAR_TITLE, {std::move(previous_file)}, {}} {}

void PreviousYearCheck::compare(const NamedFigures& current) {
    // Both the optional and the pointer are tested before follows dereferences them, so the order
    // matters. The previous file may itself be among the files of the run and is passed over by
    // name.
    if (!previous_ || current.figures == nullptr || current.file == result_.files.front() ||
        !follows(*previous_, *current.figures))
        return;
    // The name is recorded even when nothing differs, because finish tells from this list whether
    // a following year was found.
    result_.files.push_back(current.file);
    auto findings = compare_years(*previous_, *current.figures, base_name(current.file));
    result_.issues.insert(result_.issues.end(), std::make_move_iterator(findings.begin()),
                          std::make_move_iterator(findings.end()));
}

model::CrossFileResult PreviousYearCheck::finish() && {
    const std::string previous_name = base_name(result_.files.front());
    auto add = [&](const model::FindingKind& kind, std::string message) {
        result_.issues.push_back(cross_file_finding(kind, std::move(message), previous_name));
    };
    // Without figures no file could have matched, so this case comes first; the other branch can
    // then rely on previous_ holding a value.
    if (!previous_) {
        add(model::finding::POPRZEDNI_ROK_NIEODCZYTANY,
                  "Pliku poprzedniego roku „" + previous_name + "” nie udało się odczytać do końca; bilansu otwarcia "
                  "nie porównano.");
    } else if (result_.files.size() == 1) {
        add(model::finding::BRAK_KOLEJNEGO_ROKU,
                  "Żaden ze sprawdzanych plików nie jest rokiem podatkowym następującym po roku z pliku „" +
                      previous_name + "” (NIP " + (previous_->nip.empty() ? std::string("brak") : previous_->nip) +
                      ", rok " + previous_->year_from + " – " + previous_->year_to +
                      "); bilansu otwarcia nie porównano.");
    }
    return std::move(result_);
}

model::CrossFileResult check_previous_year(const NamedFigures& previous, const std::vector<NamedFigures>& current) {
    // The figures are copied, so the caller's stay as they were; a null pointer becomes an empty
    // optional, which finish reports as a previous year not read.
    PreviousYearCheck check(previous.file,
                            previous.figures != nullptr ? std::optional(*previous.figures) : std::nullopt);
    for (const NamedFigures& file : current) check.compare(file);
    return std::move(check).finish();
}

}  // namespace veltrona::accounting
