#pragma once
// The taxpayer's own identifiers: NIP and REGON of Podmiot1 → IdentyfikatorPodmiotu.

#include "extra_checks/extra_checks.h"
#include "model/result.h"

#include "model/element.h"

namespace veltrona::extra_checks::detail {

// An error for a non-empty NIP that valid_nip rejects, then one for a non-empty invalid REGON.
void check_subject(model::Element root, model::FileResult& result, NipTest valid_nip);

}  // namespace veltrona::extra_checks::detail
