#pragma once
// The root element of a JPK_KR_PD file: its name and namespace.

#include "model/result.h"

#include <libxml/tree.h>

namespace veltrona::core {

void check_root(const xmlNode* root, model::FileResult& result);

}  // namespace veltrona::core
