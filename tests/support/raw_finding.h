#pragma once
// A finding with any category and code, passed to a result as findings made by another result
// are: for tests of what the outputs make of codes, categories and texts that no check raises.

#include "model/result.h"

#include <string>
#include <utility>

namespace veltrona::testing {

inline void add_raw_finding(model::FileResult& result, model::Level level, std::string category, std::string code,
                            std::string message, model::IssueDetails details = {}) {
    result.add(model::Issue{std::move(details), level, std::move(category), std::move(code), std::move(message)});
}

}  // namespace veltrona::testing
