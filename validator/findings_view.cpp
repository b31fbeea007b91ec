/*
 * Filters and counts a file's findings without keeping state between calls. FindingMatcher decides
 * on one finding; select_findings() and count_by_code() each run it over a fresh reader of the
 * result, so their memory depends on what they keep, not on the length of the file. The categories
 * are then drawn from the counts, with no further reading.
 */
#include "validator/findings_view.h"

#include "platform/text.h"

#include <algorithm>
#include <map>

namespace veltrona::validator {
namespace {

// Whether `text`, folded, holds `folded_wanted`. Most texts of the findings are plain ASCII,
// whose folding is its lower case: those skip the Unicode folding.
bool holds_folded(const std::string& text, const std::string& folded_wanted, std::string& buffer) {
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return platform::case_fold(text).find(folded_wanted) != std::string::npos;
    // The caller's buffer is used again from text to text, which saves an allocation for most
    // fields.
    buffer.assign(text);
    for (char& c : buffer)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return buffer.find(folded_wanted) != std::string::npos;
}

}  // namespace

FindingMatcher::FindingMatcher(const FindingFilter& filter)
    : filter_(filter), folded_search_(platform::case_fold(filter.search)) {}

// The cheap comparisons of level and category come first, so text is folded for those findings
// alone that pass them.
bool FindingMatcher::operator()(const model::Issue& finding) const {
    if (filter_.level && finding.level != *filter_.level) return false;
    if (!filter_.category.empty() && finding.category != filter_.category) return false;
    if (filter_.search.empty()) return true;
    // Letter case aside, as a bookkeeper types: "konto 201" finds "Konto 201-1".
    std::string buffer;
    for (const std::string* text : {&finding.code, &finding.message, &finding.account_number, &finding.account_name,
                                    &finding.field_path, &finding.category}) {
        if (holds_folded(*text, folded_search_, buffer)) return true;
    }
    return finding.line && std::to_string(*finding.line) == filter_.search;
}

FindingSelection select_findings(const model::FileResult& result, const FindingFilter& filter, std::size_t limit) {
    FindingSelection selection;
    const FindingMatcher matches(filter);
    auto reader = result.iter_all_issues();
    while (auto finding = reader.next()) {
        if (!matches(*finding)) continue;
        // Counted before the limit is looked at, and the loop runs to the end of the file: with a
        // limit of 2 and 5 matches, 2 are kept and `matching` is 5.
        ++selection.matching;
        if (selection.shown.size() < limit) selection.shown.push_back(std::move(*finding));
    }
    return selection;
}

std::vector<CodeCount> count_by_code(const model::FileResult& result, const FindingFilter& filter) {
    std::map<std::string, CodeCount> by_code;
    std::vector<std::string> order;
    const FindingMatcher matches(filter);
    auto reader = result.iter_all_issues();
    while (auto finding = reader.next()) {
        if (!matches(*finding)) continue;
        // The first finding of a code creates its entry and sets the category; later ones add to
        // the counts.
        auto [entry, added] = by_code.try_emplace(finding->code);
        if (added) {
            entry->second.code = finding->code;
            entry->second.category = finding->category;
            order.push_back(finding->code);
        }
        ++(finding->level == model::Level::error ? entry->second.errors : entry->second.warnings);
    }
    std::vector<CodeCount> counts;
    for (const auto& code : order) counts.push_back(std::move(by_code[code]));
    std::stable_sort(counts.begin(), counts.end(), [](const CodeCount& a, const CodeCount& b) {
        // Equal totals fall back to the code, so the rows keep the same order from one refresh to
        // the next.
        return a.total() != b.total() ? a.total() > b.total() : a.code < b.code;
    });
    return counts;
}

std::vector<std::string> categories_of(const std::vector<CodeCount>& counts) {
    std::vector<std::string> categories;
    for (const auto& count : counts)
        if (std::find(categories.begin(), categories.end(), count.category) == categories.end())
            categories.push_back(count.category);
    std::sort(categories.begin(), categories.end());
    return categories;
}

std::string explanation_of(const std::string& code) {
    for (const model::CatalogueRow& row : model::FINDINGS_CATALOGUE)
        if (code == row.code) return row.explanation;
    return {};
}

}  // namespace veltrona::validator
