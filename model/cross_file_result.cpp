/*
 * Works out counts and verdict from the issue list on each call, so they follow later changes to
 * it.
 */
#include "model/cross_file_result.h"

#include <algorithm>

namespace veltrona::model {

std::int64_t CrossFileResult::errors() const {
    return std::count_if(issues.begin(), issues.end(), [](const Issue& issue) { return issue.level == Level::error; });
}

std::int64_t CrossFileResult::warnings() const {
    // Level has two values, so whatever is no error is a warning.
    return static_cast<std::int64_t>(issues.size()) - errors();
}

Status CrossFileResult::status() const {
    if (errors() > 0) return Status::error;
    return warnings() > 0 ? Status::warnings : Status::ok;
}

}  // namespace veltrona::model
