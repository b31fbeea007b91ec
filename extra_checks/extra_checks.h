#pragma once
// Heuristic checks that need nothing but the one XML file.

#include "core/result.h"

#include <libxml/tree.h>

#include <string_view>

namespace veltrona::extra_checks {

using NipTest = bool (*)(std::string_view);

// Adds findings and the statistics under accounting["kontrole_dodatkowe"].
void check_extra_xml(const xmlNode* root, core::FileResult& result, NipTest valid_nip);

}  // namespace veltrona::extra_checks
