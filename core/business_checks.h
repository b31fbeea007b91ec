#pragma once
// Consistency checks that one document allows on its own: control sums, account and
// contractor cross-references, contractors' NIP, duplicate accounts, debit against credit.

#include "core/result.h"

#include <libxml/tree.h>

#include <string_view>

namespace veltrona::core {

// Ten ASCII digits, the first not 0, with a correct check digit.
bool _valid_polish_nip(std::string_view value);

// The business stage: header metadata and periods first, then the checks above.
void _check_business(const xmlNode* root, FileResult& result);

}  // namespace veltrona::core
