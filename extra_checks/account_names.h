#pragma once
// Names (S_2) of the chart-of-accounts records ZOiS1 to ZOiS8.

#include "model/result.h"

#include "model/element.h"

#include <string_view>

namespace veltrona::extra_checks::detail {

// Warns about an account whose name is missing, blank, or holds a control character.
void check_account_name(model::Element account, model::FileResult& result);

}  // namespace veltrona::extra_checks::detail
