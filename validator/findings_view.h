#pragma once
// What the findings list shows of a file: all its findings (those kept in memory and those in
// its spool) narrowed by level, category and a searched text, and the findings counted by
// code. Every pass reads the file's findings from the start; nothing here touches a widget.

#include "model/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltrona::validator {

struct FindingFilter {
    std::optional<model::Level> level;  // none: both levels
    std::string category;               // empty: every category
    std::string search;                 // empty: any text; else found in the code, message, account or field

    bool narrows() const { return level.has_value() || !category.empty() || !search.empty(); }
};

// Whether a finding passes a filter; the searched text is folded once, not for every finding.
class FindingMatcher {
public:
    explicit FindingMatcher(const FindingFilter& filter);
    bool operator()(const model::Issue& finding) const;

private:
    FindingFilter filter_;
    std::string folded_search_;
};

// The first `limit` findings that match, in the order they were found, and how many match in all.
struct FindingSelection {
    std::vector<model::Issue> shown;
    std::int64_t matching = 0;
};
FindingSelection select_findings(const model::FileResult& result, const FindingFilter& filter, std::size_t limit);

// The findings of one code.
struct CodeCount {
    std::string code;
    std::string category;  // of its first finding
    std::int64_t errors = 0;
    std::int64_t warnings = 0;
    std::int64_t total() const { return errors + warnings; }
};

// Every code of the file's findings that match `filter`, the most frequent first (equal counts
// by code).
std::vector<CodeCount> count_by_code(const model::FileResult& result, const FindingFilter& filter = {});

// The categories of the counted findings, sorted by name.
std::vector<std::string> categories_of(const std::vector<CodeCount>& counts);

// The catalogue's explanation of a code; empty for a code it does not name.
std::string explanation_of(const std::string& code);

}  // namespace veltrona::validator
