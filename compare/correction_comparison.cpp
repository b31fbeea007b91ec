/*
 * Reads the original and its correction one after the other, decides whether they form a pair, and
 * collects what differs between them. The answer of check_pair gates the rest: if it is false, the
 * result carries the findings and the facts of both files, but no differences. Accounts are merged
 * from two ordered maps, entries and contractors from two sorted spills, and the control and RPD
 * totals go straight to field_changes. Both merges need the two sides sorted alike and advance the
 * side with the smaller key, or both on a match.
 */
#include "compare/correction_comparison.h"

#include "compare/field_changes.h"
#include "compare/file_side.h"
#include "platform/utf8_path.h"

#include <algorithm>
#include <memory>

namespace veltrona::compare {
namespace {

std::string file_name(const std::string& path) { return platform::utf8_of(platform::path_of_utf8(path).filename()); }

// Used both in messages and as the value check_pair compares, so the four dates have to agree as
// written.
std::string year_and_period(const model::ComparedFile& file) {
    return "rok " + file.year_from + " – " + file.year_to + ", okres " + file.period_from + " – " + file.period_to;
}

model::Issue finding(const model::FindingKind& kind, std::string message, const std::string& place) {
    return model::make_issue(kind, std::move(message), {.field_path = place});
}

// The header facts: whether the two files can be compared at all, and what is odd about the pair.
bool check_pair(const FileSide& original, const FileSide& correction, std::vector<model::Issue>& issues) {
    bool comparable = true;
    for (const FileSide* side : {&original, &correction}) {
        if (!side->unreadable) continue;
        issues.push_back(finding(model::finding::KOREKTA_NIEODCZYTANA,
                                 "Nie można porównać korekty z plikiem pierwotnym: plik „" + file_name(side->facts.path) +
                                     "” nie jest poprawnym dokumentem XML (" + *side->unreadable + ").",
                                 side->facts.path));
        comparable = false;
    }
    // The facts of an unreadable file may be empty or half filled, and comparing them could report
    // a different taxpayer or period without ground.
    if (!comparable) return false;
    const model::ComparedFile& before = original.facts;
    const model::ComparedFile& after = correction.facts;
    // A different NIP does not end the checks: a pair that also differs in period gets both
    // findings.
    if (before.nip != after.nip) {
        issues.push_back(finding(model::finding::KOREKTA_INNY_PODATNIK,
                                 "Korekta dotyczy innego podatnika niż plik pierwotny: NIP " + before.nip +
                                     " w pliku pierwotnym, " + after.nip + " w korekcie. Różnic nie ustalono.",
                                 after.path));
        comparable = false;
    }
    if (year_and_period(before) != year_and_period(after)) {
        issues.push_back(finding(model::finding::KOREKTA_INNY_OKRES,
                                 "Korekta dotyczy innego roku lub okresu niż plik pierwotny: " + year_and_period(before) +
                                     " w pliku pierwotnym, " + year_and_period(after) +
                                     " w korekcie. Różnic nie ustalono.",
                                 after.path));
        comparable = false;
    }
    // This check and the next leave `comparable` alone: the finding is added and the differences
    // are still worked out. Equal creation times count as not later.
    if (after.purpose != "2")
        issues.push_back(finding(model::finding::KOREKTA_CEL_ZLOZENIA,
                                 "Korekta ma CelZlozenia=" + after.purpose +
                                     ", a korekta pliku powinna mieć CelZlozenia=2.",
                                 after.path));
    // Both written as the schema's date and time: compared as text, as the series of periods does.
    if (after.created <= before.created)
        issues.push_back(finding(model::finding::KOREKTA_DATA_WYTWORZENIA,
                                 "Korekta nie jest późniejsza od pliku pierwotnego: DataWytworzeniaJPK=" + after.created +
                                     " w korekcie, " + before.created + " w pliku pierwotnym.",
                                 after.path));
    return comparable;
}

// Walks both maps in S_1 order. With accounts 010 and 100 in the original and 100 and 200 in the
// correction, 010 is removed, 100 is compared with 100, and 200 is added.
void compare_accounts(const FileSide& original, const FileSide& correction, model::DifferenceList& list) {
    auto old_it = original.accounts.begin();
    auto new_it = correction.accounts.begin();
    while (old_it != original.accounts.end() || new_it != correction.accounts.end()) {
        // The end tests come first, so an iterator at its end is not dereferenced. Equal keys set
        // both flags and otherwise exactly one is set, so every pass moves forward.
        const bool take_old = new_it == correction.accounts.end() ||
                              (old_it != original.accounts.end() && old_it->first <= new_it->first);
        const bool take_new = old_it == original.accounts.end() ||
                              (new_it != correction.accounts.end() && new_it->first <= old_it->first);
        static const RecordFields kNone;
        if (take_old && take_new) {
            auto changes = record_changes(old_it->second, new_it->second, false);
            if (!changes.empty()) list.add({model::Change::changed, old_it->first, 1, std::move(changes)});
            ++old_it;
            ++new_it;
        } else if (take_old) {
            list.add({model::Change::removed, old_it->first, 1, record_changes(old_it->second, kNone, true)});
            ++old_it;
        } else {
            list.add({model::Change::added, new_it->first, 1, record_changes(kNone, new_it->second, true)});
            ++new_it;
        }
    }
}

// Merges the two sorted spills: records of one identity are paired in file order.
void compare_spilled(const SortedSpill& original, const SortedSpill& correction, model::DifferenceList& list) {
    SortedSpill::Reader old_reader = original.read();
    SortedSpill::Reader new_reader = correction.read();
    SpillRecord before;
    SpillRecord after;
    bool has_old = old_reader.next(before);
    bool has_new = new_reader.next(after);
    std::string group;
    int occurrence = 0;
    static const RecordFields kNone;
    while (has_old || has_new) {
        // A side that has run out counts as the greater one, so the rest of the other drains as
        // removed or added. Otherwise the identities decide, not the whole keys: the place at the
        // end of a key may differ between the files for the same entry.
        int order = 0;
        if (!has_new) order = -1;
        else if (!has_old) order = 1;
        else order = identity_of(before.key).compare(identity_of(after.key));
        // `key` refers into `before` or `after`, so it has to be used before a reader fills that
        // record again; each branch below calls next() last.
        const std::string& key = order <= 0 ? before.key : after.key;
        std::string identity = identity_of(key);
        // Occurrences are counted within one identity. If the original has an entry three times
        // and the correction twice, 1 and 2 are paired; by then the correction has moved on to a
        // greater identity or ended, and the third is removed as occurrence 3.
        if (identity != group) {
            group = std::move(identity);
            occurrence = 0;
        }
        ++occurrence;
        if (order == 0) {
            // encode gives equal bytes for equal records, so unchanged ones are skipped without
            // decoding.
            if (before.payload != after.payload)
                list.add({model::Change::changed, readable_key(key), occurrence,
                          record_changes(decode(before.payload), decode(after.payload), false)});
            has_old = old_reader.next(before);
            has_new = new_reader.next(after);
        } else if (order < 0) {
            list.add({model::Change::removed, readable_key(key), occurrence, record_changes(decode(before.payload), kNone, true)});
            has_old = old_reader.next(before);
        } else {
            list.add({model::Change::added, readable_key(key), occurrence, record_changes(kNone, decode(after.payload), true)});
            has_new = new_reader.next(after);
        }
    }
}

}  // namespace

model::CrossFileResult compare_correction(const std::filesystem::path& original_path,
                                          const std::filesystem::path& correction_path, const CompareOptions& options,
                                          SpillStatistics* statistics) {
    // Each file is read on its own, so each may use half of the budget for its two spills;
    // the merge later reads with no more than that.
    const FileSide original = read_file_side(original_path, options.memory_budget / 2);
    // With the default 128 MiB each file gets 64 MiB, which read_file_side halves again to 32 MiB
    // for each spill.
    const FileSide correction = read_file_side(correction_path, options.memory_budget / 2);
    // Filled before the pair is checked, so the figures are there even when nothing is compared.
    // Runs are added up, while the buffer size is the largest of the four.
    if (statistics != nullptr) {
        statistics->entry_runs = original.entries.runs() + correction.entries.runs();
        statistics->contractor_runs = original.contractors.runs() + correction.contractors.runs();
        statistics->largest_buffer_bytes =
            std::max({original.entries.largest_buffer_bytes(), correction.entries.largest_buffer_bytes(),
                      original.contractors.largest_buffer_bytes(), correction.contractors.largest_buffer_bytes()});
    }
    model::CrossFileResult result;
    result.title = COMPARISON_TITLE;
    result.files = {original.facts.path, correction.facts.path};
    auto comparison = std::make_shared<model::Comparison>();
    comparison->original = original.facts;
    comparison->correction = correction.facts;
    comparison->compared = check_pair(original, correction, result.issues);
    if (comparison->compared) {
        compare_accounts(original, correction, comparison->accounts);
        compare_spilled(original.entries, correction.entries, comparison->entries);
        compare_spilled(original.contractors, correction.contractors, comparison->contractors);
        // `all` is true here, so totals that agree are listed too, unlike the fields of accounts
        // and entries present in both files.
        comparison->control = field_changes(original.control, correction.control, true);
        comparison->rpd = field_changes(original.rpd, correction.rpd, true);
    }
    result.comparison = std::move(comparison);
    return result;
}

}  // namespace veltrona::compare
