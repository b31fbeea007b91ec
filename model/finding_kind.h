#pragma once
// What a finding is: its code, the level or levels it is raised at, and its category. Every
// kind is a constant of the catalogue generated from model/findings_catalogue.tsv
// (finding_codes.h, struct `finding`); only that struct can make one, so a check cannot raise
// a code the catalogue does not name.

#include "model/level.h"

#include <string_view>

namespace veltrona::model {

// The levels a kind of finding is raised at: always the same one, or either, as the check decides.
enum class LevelRule { error, warning, either };

class FindingKind {
public:
    constexpr std::string_view code() const { return code_; }
    constexpr std::string_view category() const { return category_; }
    constexpr LevelRule level_rule() const { return rule_; }
    constexpr bool allows(Level level) const {
        return rule_ == LevelRule::either || (rule_ == LevelRule::error) == (level == Level::error);
    }
    // The level of a kind that has one; a kind raised at either level has none.
    constexpr bool has_fixed_level() const { return rule_ != LevelRule::either; }
    constexpr Level fixed_level() const { return rule_ == LevelRule::error ? Level::error : Level::warning; }

private:
    constexpr FindingKind(const char* code, LevelRule rule, const char* category)
        : code_(code), category_(category), rule_(rule) {}
    friend struct finding;

    const char* code_;
    const char* category_;
    LevelRule rule_;
};

}  // namespace veltrona::model
