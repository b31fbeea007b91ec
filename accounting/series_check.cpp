/*
 * Checks the files that share a NIP and have overlapping tax years as one series, and reports
 * where they contradict each other. SeriesFigures collects the figures file by file and drops the
 * bulky part of superseded versions; check passes them to check_series, which groups them and runs
 * one SeriesCheck per group. That class first picks one version per period, and its other checks
 * rely on the resulting period order: headers, gaps and overlaps, accounts carried from file to
 * file, and repeated entry numbers. Figures are borrowed by pointer throughout, so they must
 * outlive the run.
 */
#include "accounting/series_check.h"

#include "platform/calendar.h"
#include "platform/polish_plural.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <tuple>
#include <utility>

namespace veltrona::accounting {
namespace {

using model::AccountFigures;
using model::AmountField;
using model::Issue;
using model::YearFigures;
using platform::Decimal;

// The order must match AccountFigures::marks, since check_marks uses one index for both.
constexpr std::array<const char*, 3> MARK_NAMES = {"S_12_1", "S_12_2", "S_12_3"};
// How many repeated entry numbers a finding lists; it counts all of them.
constexpr std::size_t LISTED_NUMBERS = 10;
// The forms go with 1, 2 and 5: "1 numer zapisu", "2 numery zapisów", "5 numerów zapisów".
constexpr platform::PolishNoun ENTRY_NUMBERS = {"numer zapisu", "numery zapisów", "numerów zapisów"};
// The verb agrees with the counted noun: "2 numery występują", "5 numerów występuje".
constexpr platform::PolishNoun APPEARS = {"występuje", "występują", "występuje"};

// A file that can take part: its figures and the dates its header gives.
struct Member {
    // Borrowed from the vector given to check_series, which has to stay unchanged while members
    // exist.
    const NamedFigures* file;
    // The four dates are day numbers since the epoch, so the next day is simply + 1, across month
    // and year ends too.
    long year_from;
    long year_to;
    long period_from;
    long period_to;
    std::size_t order;  // the file's place in the run

    const YearFigures& figures() const { return *file->figures; }
    std::string name() const { return base_name(file->file); }
};

// No value for text that does not parse as an ISO date; _groups then leaves the file out.
std::optional<long> _day(const std::string& text) {
    const auto date = platform::parse_iso_date(text);
    return date ? std::optional(platform::days_since_epoch(*date)) : std::nullopt;
}

std::string _date(long day) { return platform::date_from_days(day).to_string(); }

std::string _quoted(const std::string& text) { return "„" + text + "”"; }

std::string _range(const std::string& from, const std::string& to) { return from + " – " + to; }

// Callers pass the later file's amount minus the expected one, so a negative difference means the
// later file shows too little.
std::string _difference(const Decimal& debit, const Decimal& credit) {
    return "różnica Wn " + polish_amount(debit) + ", Ma " + polish_amount(credit);
}

Issue _account_finding(const model::FindingKind& kind, std::string message, const std::string& account,
                       const AccountFigures& figures, const std::string& place) {
    return cross_file_finding(kind, std::move(message), place, account, &figures);
}

// Orders within a run differ, so two distinct members never tie and the sort in choose_versions
// has one possible outcome.
bool _newer(const Member& a, const Member& b) { return newer_version(a.figures(), a.order, b.figures(), b.order); }

// The groups: one NIP, tax years that overlap.
std::vector<std::vector<Member>> _groups(const std::vector<NamedFigures>& files) {
    std::vector<Member> members;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const NamedFigures& file = files[i];
        // A file without figures, without a NIP or with an unreadable header date cannot be placed
        // in a series and is passed over without a finding. The index i still counts it, so order
        // remains the place in the whole run.
        if (file.figures == nullptr || file.figures->nip.empty()) continue;
        const auto year_from = _day(file.figures->year_from), year_to = _day(file.figures->year_to);
        const auto period_from = _day(file.figures->period_from), period_to = _day(file.figures->period_to);
        if (!year_from || !year_to || !period_from || !period_to) continue;
        members.push_back({&file, *year_from, *year_to, *period_from, *period_to, i});
    }
    // Sorting by NIP and then by the start of the tax year lets the loop below build the groups in
    // one pass: a file that overlaps none of the current group ends that group for good.
    std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
        if (a.figures().nip != b.figures().nip) return a.figures().nip < b.figures().nip;
        return a.year_from < b.year_from;
    });
    std::vector<std::vector<Member>> groups;
    long group_end = 0;
    for (const Member& member : members) {
        // The empty test has to come first, as back() needs a group. A file joins when its tax
        // year starts no later than the latest end in the group, so overlap is passed on: with
        // years 2023-01-01 – 2023-12-31, 2023-07-01 – 2024-06-30 and 2024-01-01 – 2024-12-31, the
        // third joins through the second, although it does not touch the first.
        if (groups.empty() || groups.back().front().figures().nip != member.figures().nip ||
            member.year_from > group_end) {
            groups.emplace_back();
            // The end is reset for a new group; otherwise the max below could carry over a later
            // end from another NIP and join years that do not overlap.
            group_end = member.year_to;
        }
        groups.back().push_back(member);
        group_end = std::max(group_end, member.year_to);
    }
    // A single file has nothing to be compared with.
    std::erase_if(groups, [](const auto& group) { return group.size() < 2; });
    return groups;
}

// Runs the checks on one group and builds its result. It is meant for one use: run can be called
// only on an rvalue and moves the result out. The checks hold pointers into used_, so used_ must
// not change once choose_versions is done.
class SeriesCheck {
public:
    explicit SeriesCheck(std::vector<Member> group) : members_(std::move(group)) {}

    // Nothing when the group's files are all versions of one period: no series to check.
    std::optional<model::CrossFileResult> run() && {
        // This has to come first, because it fills used_, the list that all later steps read,
        // ordered by period.
        choose_versions();
        if (used_.size() < 2) return std::nullopt;
        // The earliest period gives the NIP and tax year for the title and is also the reference
        // for the header and period checks.
        const Member& first = used_.front();
        model::SeriesFacts facts{.nip = first.figures().nip,
                                .year_from = first.figures().year_from,
                                .year_to = first.figures().year_to};
        result_.title = "Seria plików: NIP " + facts.nip + ", rok " + _range(facts.year_from, facts.year_to);
        for (const Member& member : used_) result_.files.push_back(member.file->file);
        check_headers();
        // The period check both raises findings and answers whether the year is complete; the
        // answer goes into the facts.
        facts.covers_whole_year = check_periods();
        check_accounts();
        check_entry_numbers();
        auto add_member = [&](const Member& member, bool used) {
            const YearFigures& figures = member.figures();
            facts.members.push_back({member.file->file, figures.period_from, figures.period_to, figures.purpose,
                                     figures.created, used});
        };
        // Used files are listed before the ones set aside, each part in period order, and the flag
        // tells them apart.
        for (const Member& member : used_) add_member(member, true);
        for (const Member& member : set_aside_) add_member(member, false);
        result_.series = std::move(facts);
        return std::move(result_);
    }

private:
    // Files of one period: the newest is used, the others set aside.
    void choose_versions() {
        // Files with the same period end up side by side with the newest first, so the loop below
        // only needs to look at the last file it took. Files whose periods merely overlap are not
        // versions of each other; they stay in used_ and check_periods reports them.
        std::stable_sort(members_.begin(), members_.end(), [](const Member& a, const Member& b) {
            if (a.period_from != b.period_from) return a.period_from < b.period_from;
            if (a.period_to != b.period_to) return a.period_to < b.period_to;
            return _newer(a, b);
        });
        for (const Member& member : members_) {
            if (!used_.empty() && used_.back().period_from == member.period_from &&
                used_.back().period_to == member.period_to)
                set_aside_.push_back(member);
            else
                used_.push_back(member);
        }
    }

    // The finding is placed at the file given as place, which for a comparison of two files is the
    // later one.
    void raise(const model::FindingKind& kind, std::string message, const Member& place) {
        result_.issues.push_back(cross_file_finding(kind, std::move(message), place.name()));
    }

    void check_headers() {
        const Member& first = used_.front();
        // Each file is held against the first one, not against its neighbour. If only the third of
        // four files differs, that gives one finding for the field, whereas comparing neighbours
        // would give two.
        for (std::size_t i = 1; i < used_.size(); ++i) {
            const Member& member = used_[i];
            const YearFigures& now = member.figures();
            const YearFigures& reference = first.figures();
            if (now.year_from != reference.year_from || now.year_to != reference.year_to)
                raise(model::finding::SERIA_ROK_PODATKOWY_ROZNY,
                      "Plik " + _quoted(member.name()) + " podaje rok podatkowy " + _range(now.year_from, now.year_to) +
                          ", a plik " + _quoted(first.name()) + " " + _range(reference.year_from, reference.year_to) + ".",
                      member);
            // The tuples carry pointers, so the strings are not copied, and one loop body serves
            // both fields.
            for (auto [field, mine, theirs] : {std::tuple{"DomyslnyKodWaluty", &now.currency, &reference.currency},
                                               std::tuple{"WariantFormularza", &now.variant, &reference.variant}}) {
                if (*mine == *theirs) continue;
                raise(model::finding::SERIA_NAGLOWEK_ROZNY,
                      "Plik " + _quoted(member.name()) + " ma " + field + " " + _quoted(*mine) + ", a plik " +
                          _quoted(first.name()) + " " + _quoted(*theirs) + "; w jednym roku pole się nie zmienia.",
                      member);
            }
        }
    }

    // Whether the periods cover the tax year of the first file without a gap.
    bool check_periods() {
        const Member& first = used_.front();
        // Coverage starts as true only if the first period opens the tax year; each finding below
        // turns it off.
        bool whole = first.period_from == first.year_from;
        for (std::size_t i = 0; i < used_.size(); ++i) {
            const Member& member = used_[i];
            const YearFigures& figures = member.figures();
            // The last condition catches a period that ends before it begins, which could
            // otherwise lie within both bounds of the year.
            if (member.period_from < first.year_from || member.period_to > first.year_to ||
                member.period_to < member.period_from) {
                whole = false;
                raise(model::finding::SERIA_OKRES_POZA_ROKIEM,
                      "Okres pliku " + _quoted(member.name()) + " (" + _range(figures.period_from, figures.period_to) +
                          ") nie mieści się w roku podatkowym " +
                          _range(first.figures().year_from, first.figures().year_to) + ".",
                      member);
            }
            // The first file has no predecessor, but its place within the tax year has been
            // checked above.
            if (i == 0) continue;
            const Member& before = used_[i - 1];
            // Periods that meet exactly differ by one day and raise nothing. If one file ends on
            // 2024-01-31 and the next starts on 2024-03-01, the missing period is reported as
            // 2024-02-01 – 2024-02-29: the day after the first end to the day before the next
            // start.
            if (member.period_from > before.period_to + 1) {
                whole = false;
                raise(model::finding::SERIA_LUKA,
                      "Między plikiem " + _quoted(before.name()) + " (okres do " + before.figures().period_to +
                          ") a plikiem " + _quoted(member.name()) + " (okres od " + figures.period_from +
                          ") brakuje okresu " + _range(_date(before.period_to + 1), _date(member.period_from - 1)) + ".",
                      member);
            } else if (member.period_from <= before.period_to) {
                whole = false;
                raise(model::finding::SERIA_NAKLADANIE,
                      "Okres pliku " + _quoted(member.name()) + " (" + _range(figures.period_from, figures.period_to) +
                          ") nakłada się na okres pliku " + _quoted(before.name()) + " (" +
                          _range(before.figures().period_from, before.figures().period_to) + ").",
                      member);
            }
        }
        // The start, the joins and the bounds are settled by now, so only the end of the last
        // period is still open.
        return whole && used_.back().period_to == first.year_to;
    }

    // Each account against the last earlier file that has it.
    void check_accounts() {
        struct Seen {
            const AccountFigures* figures;
            const Member* member;
        };
        // The latest readable figures of each account so far. This map and the one below gain and
        // lose a code together, which is what the lookup with first.at relies on.
        std::map<std::string, Seen> last;
        // The opening balance is held against the first file with the account, so one file
        // that differs is one finding.
        std::map<std::string, Seen> first;
        for (std::size_t i = 0; i < used_.size(); ++i) {
            // This has to be a reference: its address is stored in both maps and read again while
            // later files are checked.
            const Member& member = used_[i];
            const std::string place = member.name();
            // Across a gap or an overlap the turnovers between the files are unknown: the
            // period finding says it, and the cumulative turnovers are not compared.
            const bool follows = i > 0 && member.period_from == used_[i - 1].period_to + 1;
            // Comparison comes before the maps are updated at the end of the loop, so an account
            // is never compared with itself. For the first file the maps are empty and follows is
            // false, so its accounts are only remembered.
            for (const auto& [code, now] : member.figures().accounts) {
                // Unreadable figures are neither compared nor remembered, so an earlier readable
                // record stays the reference.
                if (now.unreadable) continue;
                const auto earlier = last.find(code);
                if (earlier == last.end()) {
                    // The turnovers of a new account can be judged only when no days are missing
                    // or doubled before this file. Opening balances and marks do not depend on
                    // that and are compared across gaps as well.
                    if (follows) check_new_account(code, now, place);
                } else {
                    const Seen& opening = first.at(code);
                    check_opening(code, *opening.figures, *opening.member, now, place);
                    if (follows) check_cumulative(code, *earlier->second.figures, *earlier->second.member, now, place);
                    check_marks(code, *earlier->second.figures, *earlier->second.member, now, place);
                }
            }
            // Looks for remembered accounts that this file lacks. An account that is present but
            // unreadable counts as present, because contains looks at the code alone. One without
            // turnovers or balances may disappear without a finding and stays remembered for later
            // files.
            for (auto seen = last.begin(); seen != last.end();) {
                if (member.figures().accounts.contains(seen->first) || !carries_amounts(*seen->second.figures)) {
                    ++seen;
                    continue;
                }
                const AccountFigures& before = *seen->second.figures;
                result_.issues.push_back(_account_finding(
                    model::finding::SERIA_BRAK_KONTA,
                    "Konto " + seen->first + " ma w pliku " + _quoted(seen->second.member->name()) +
                        " obroty narastająco lub saldo (" +
                        sides("S_8", before.amount(AmountField::S_8), "S_9", before.amount(AmountField::S_9)) + "; " +
                        sides("S_10", before.amount(AmountField::S_10), "S_11", before.amount(AmountField::S_11)) +
                        "), a w pliku " + _quoted(place) + " go nie ma.",
                    seen->first, before, place));
                // Said once: a later file that has the account again is compared as with a new one.
                first.erase(seen->first);
                // The code must leave the other map first, since this erase destroys the key that
                // seen->first refers to. The iterator returned here carries the loop on.
                seen = last.erase(seen);
            }
            // The latest figures are overwritten, while try_emplace keeps the first ones. With an
            // account in files 1, 2 and 3, file 3 is therefore compared with file 2 for turnovers
            // and marks, and with file 1 for the opening balance.
            for (const auto& [code, now] : member.figures().accounts) {
                if (now.unreadable) continue;
                last[code] = {&now, &member};
                first.try_emplace(code, Seen{&now, &member});
            }
        }
    }

    // Looks at cumulative turnovers and closing balances only. Debit and credit are tested
    // separately, so equal amounts on both sides still count as amounts.
    static bool carries_amounts(const AccountFigures& figures) {
        for (AmountField field : {AmountField::S_8, AmountField::S_9, AmountField::S_10, AmountField::S_11})
            if (!figures.amount(field).is_zero()) return true;
        return false;
    }

    // S_4 and S_5 must be the same in each file of the series, side by side and to the last digit,
    // with no tolerance. With S_4 at 1000 in the first file and 1200 in this one, the finding
    // gives a debit difference of 200.
    void check_opening(const std::string& code, const AccountFigures& before, const Member& earlier,
                       const AccountFigures& now, const std::string& place) {
        const Decimal debit = now.amount(AmountField::S_4), credit = now.amount(AmountField::S_5);
        const Decimal was_debit = before.amount(AmountField::S_4), was_credit = before.amount(AmountField::S_5);
        if (debit == was_debit && credit == was_credit) return;
        result_.issues.push_back(_account_finding(
            model::finding::SERIA_BO_ROZNY,
            "Konto " + code + ": bilans otwarcia roku w pliku " + _quoted(place) + " (" +
                sides("S_4", debit, "S_5", credit) + ") różni się od podanego w pliku " + _quoted(earlier.name()) +
                " (" + sides("S_4", was_debit, "S_5", was_credit) + "); " +
                _difference(debit - was_debit, credit - was_credit) + ".",
            code, now, place));
    }

    // The earlier cumulative turnover plus this period's turnover must give the new cumulative
    // turnover. With S_8 at 500 before and S_6 at 120 now, 620 is expected; an S_8 of 600 is
    // reported with a debit difference of -20. The sum holds only for periods that meet exactly,
    // so the caller has to check that first.
    void check_cumulative(const std::string& code, const AccountFigures& before, const Member& earlier,
                          const AccountFigures& now, const std::string& place) {
        const Decimal expected_debit = before.amount(AmountField::S_8) + now.amount(AmountField::S_6);
        const Decimal expected_credit = before.amount(AmountField::S_9) + now.amount(AmountField::S_7);
        const Decimal debit = now.amount(AmountField::S_8), credit = now.amount(AmountField::S_9);
        if (debit == expected_debit && credit == expected_credit) return;
        result_.issues.push_back(_account_finding(
            model::finding::SERIA_OBROTY_NARASTAJACE,
            "Konto " + code + ": obroty narastająco w pliku " + _quoted(place) + " (" +
                sides("S_8", debit, "S_9", credit) + ") nie są sumą obrotów narastająco z pliku " +
                _quoted(earlier.name()) + " i obrotów okresu (Wn " + polish_amount(expected_debit) + ", Ma " +
                polish_amount(expected_credit) + "); " + _difference(debit - expected_debit, credit - expected_credit) +
                ".",
            code, now, place));
    }

    // An account that no earlier file has: its turnover so far is this period's.
    void check_new_account(const std::string& code, const AccountFigures& now, const std::string& place) {
        // With nothing earlier to add, S_8 must equal S_6 and S_9 must equal S_7. An S_8 of 300
        // beside an S_6 of 100 would mean turnover from before this file, and the difference of
        // 200 is reported.
        const Decimal period_debit = now.amount(AmountField::S_6), period_credit = now.amount(AmountField::S_7);
        const Decimal debit = now.amount(AmountField::S_8), credit = now.amount(AmountField::S_9);
        if (debit == period_debit && credit == period_credit) return;
        result_.issues.push_back(_account_finding(
            model::finding::SERIA_OBROTY_NARASTAJACE,
            "Konto " + code + " pojawia się w serii po raz pierwszy w pliku " + _quoted(place) +
                ", a jego obroty narastająco (" + sides("S_8", debit, "S_9", credit) +
                ") różnią się od obrotów okresu (" + sides("S_6", period_debit, "S_7", period_credit) + "); " +
                _difference(debit - period_debit, credit - period_credit) + ".",
            code, now, place));
    }

    void check_marks(const std::string& code, const AccountFigures& before, const Member& earlier,
                     const AccountFigures& now, const std::string& place) {
        for (std::size_t i = 0; i < MARK_NAMES.size(); ++i) {
            // Each mark that changed gets its own finding. The comparison is with the latest file
            // that has the account, so a lasting change is reported once, and a change back to the
            // old mark is reported again.
            if (before.marks[i] == now.marks[i]) continue;
            auto shown = [](const std::string& mark) { return mark.empty() ? std::string("brak") : _quoted(mark); };
            result_.issues.push_back(_account_finding(
                model::finding::SERIA_ZNACZNIK_ZMIENIONY,
                "Konto " + code + ": znacznik " + MARK_NAMES[i] + " zmienił się w ciągu roku: w pliku " +
                    _quoted(earlier.name()) + " " + shown(before.marks[i]) + ", w pliku " + _quoted(place) + " " +
                    shown(now.marks[i]) + ".",
                code, now, place));
        }
    }

    // Per journal, the numbers found in two files: one finding per pair of files.
    void check_entry_numbers() {
        // Holds views of the numbers, not copies; the strings belong to the files' figures. The
        // second part of each pair is the file's index in used_.
        std::map<std::string, std::vector<std::pair<std::string_view, std::size_t>>> by_journal;
        for (std::size_t i = 0; i < used_.size(); ++i)
            for (const auto& [journal, numbers] : used_[i].figures().entry_numbers)
                for (const std::string& number : numbers) by_journal[journal].emplace_back(number, i);
        for (auto& [journal, numbers] : by_journal) {
            // Files were added in ascending index order and the sort is stable, so within a run of
            // equal numbers the earlier file comes first. That is why the first index of each pair
            // below is the smaller one.
            std::stable_sort(numbers.begin(), numbers.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            std::map<std::pair<std::size_t, std::size_t>, std::vector<std::string_view>> repeated;
            // Each pass handles one run of equal numbers and pairs its first file with each other
            // file in the run. A number found in files 0, 1 and 2 is noted for the pairs (0, 1)
            // and (0, 2), not for (1, 2).
            for (std::size_t at = 0; at < numbers.size();) {
                std::size_t end = at + 1;
                while (end < numbers.size() && numbers[end].first == numbers[at].first) ++end;
                // Each file holds a number once, so the run lists the files that share it.
                for (std::size_t next = at + 1; next < end; ++next)
                    repeated[{numbers[at].second, numbers[next].second}].push_back(numbers[at].first);
                at = end;
            }
            // This journal's list is no longer needed, and clear alone would keep its memory. The
            // views collected in repeated point to the figures, not into this vector, so they stay
            // valid.
            numbers.clear();
            numbers.shrink_to_fit();
            for (const auto& [pair, shared] : repeated) {
                std::string listed;
                // The numbers were collected in text order, so "10" is listed before "9". With 12
                // shared numbers, the first ten are written out, followed by an ellipsis, while
                // the count in the message remains 12.
                for (std::size_t i = 0; i < std::min(shared.size(), LISTED_NUMBERS); ++i)
                    listed += (i == 0 ? "" : ", ") + std::string(shared[i]);
                if (shared.size() > LISTED_NUMBERS) listed += ", …";
                const auto count = static_cast<std::int64_t>(shared.size());
                raise(model::finding::SERIA_NUMER_POWTORZONY,
                      "Dziennik " + _quoted(journal) + ": " + platform::counted(count, ENTRY_NUMBERS) + " (D_1) " +
                          std::string(platform::plural_form(count, APPEARS)) + " zarówno w pliku " +
                          _quoted(used_[pair.first].name()) + ", jak i w pliku " + _quoted(used_[pair.second].name()) +
                          ": " + listed + ".",
                      used_[pair.second]);
            }
        }
    }

    std::vector<Member> members_;
    // One file per period, ordered by the start and then the end of the period.
    std::vector<Member> used_;
    std::vector<Member> set_aside_;
    model::CrossFileResult result_;
};

}  // namespace

// Decides in three steps: purpose "2" goes before any other purpose, then the greater created
// value, then the later place in the run. A file with purpose "2" therefore wins even if the other
// one was created after it. The result is a strict order as long as the two places differ.
bool newer_version(const YearFigures& a, std::size_t a_order, const YearFigures& b, std::size_t b_order) {
    const bool a_corrects = a.purpose == "2";
    const bool b_corrects = b.purpose == "2";
    if (a_corrects != b_corrects) return a_corrects;
    if (a.created != b.created) return a.created > b.created;
    return a_order > b_order;
}

// Both vectors grow on each call, even without figures, so an index means the same file in both.
// Only files with a NIP are compared for versions.
void SeriesFigures::add(std::string file, std::optional<YearFigures> figures) {
    const std::size_t order = files_.size();
    files_.push_back(std::move(file));
    figures_.push_back(std::move(figures));
    std::optional<YearFigures>& added = figures_.back();
    if (!added || added->nip.empty()) return;
    // The key is the header text as written, so the same period written in two ways is not
    // recognised here and both files keep their figures; choose_versions compares the parsed days
    // later.
    const std::array<std::string, 5> period = {added->nip, added->year_from, added->year_to, added->period_from,
                                               added->period_to};
    const auto [seen, first] = newest_.try_emplace(period, order);
    if (first) return;
    // The older version keeps what the series says of it, not its figures.
    const bool replaces = newer_version(*added, order, *figures_[seen->second], seen->second);
    YearFigures& older = replaces ? *figures_[seen->second] : *added;
    // Only the two large collections are dropped; the header data stays, because the file is still
    // listed among the members set aside.
    older.accounts.clear();
    older.entry_numbers.clear();
    // The index moves to the new winner, so a third version is compared with the best one so far
    // and at most one version per key keeps its accounts.
    if (replaces) seen->second = order;
}

std::vector<model::CrossFileResult> SeriesFigures::check() const {
    std::vector<NamedFigures> named;
    // Files without figures are passed on with a null pointer, which _groups skips. The pointers
    // lead into figures_, which stays unchanged during this const call.
    for (std::size_t i = 0; i < files_.size(); ++i) named.push_back({files_[i], figures_[i] ? &*figures_[i] : nullptr});
    return check_series(named);
}

std::vector<model::CrossFileResult> check_series(const std::vector<NamedFigures>& files) {
    std::vector<model::CrossFileResult> results;
    // Each group is moved into its own check, so no state passes between groups. Results follow
    // the group order, by NIP and then by the start of the tax year, and a group with a single
    // period adds none.
    for (auto& group : _groups(files))
        if (auto result = SeriesCheck(std::move(group)).run()) results.push_back(std::move(*result));
    return results;
}

}  // namespace veltrona::accounting
