/*
 * Collects the numeric entry numbers of each journal and afterwards counts the values left out
 * between the smallest and the largest. Entries may be noted in any number order, since report
 * sorts them, and report belongs after the last note.
 */
#include "extra_checks/numbering.h"

#include "extra_checks/fields.h"
#include "platform/text.h"

#include <algorithm>

namespace veltrona::extra_checks::detail {

namespace {

// 18 digits always fit a 64-bit integer.
constexpr std::size_t MAX_NUMBER_DIGITS = 18;

}  // namespace

void NumberingGaps::note(std::string_view journal, std::string_view number, long line) {
    if (number.size() > MAX_NUMBER_DIGITS || !platform::is_ascii_digits(number)) return;
    std::uint64_t value = 0;
    for (const char digit : number) value = value * 10 + static_cast<std::uint64_t>(digit - '0');

    // Looked up by view, so a string is built only for a journal not met before.
    auto position = index_by_name_.find(journal);
    if (position == index_by_name_.end()) {
        // The size before push_back is the position the new journal will take, so the index entry
        // has to be made first.
        position = index_by_name_.emplace(std::string(journal), journals_.size()).first;
        journals_.push_back({std::string(journal), line, {}});
    }
    journals_[position->second].numbers.push_back(value);
}

void NumberingGaps::report(model::FileResult& result) {
    for (Journal& journal : journals_) {
        std::vector<std::uint64_t>& numbers = journal.numbers;
        std::sort(numbers.begin(), numbers.end());
        // Repeats would inflate the count and hide gaps.
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        if (numbers.size() < 2) continue;
        const std::uint64_t first = numbers.front();
        const std::uint64_t last = numbers.back();
        // Numbers 3, 5, 5, 9 are reduced to 3, 5, 9, and 9 - 3 + 1 - 3 = 4 are missing: 4, 6, 7
        // and 8.
        const std::uint64_t missing = last - first + 1 - numbers.size();
        if (missing == 0) continue;
        result.add(model::finding::LUKA_NUMERACJI_D1,
                   "D_2=" + platform::quoted(journal.name) + ": w numerycznej sekwencji D_1 od " +
                       std::to_string(first) + " do " + std::to_string(last) + " brakuje " + std::to_string(missing) +
                       " numerow. Sprawdz, czy zapis nie zostal pominiety.",
                   at_line(journal.first_line));
    }
}

}  // namespace veltrona::extra_checks::detail
