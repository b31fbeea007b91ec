#pragma once
// The root element of a JPK_KR_PD file: its name and namespace.

#include "model/result.h"

#include "model/element.h"

namespace veltrona::core {

void check_root(model::Element root, model::FileResult& result);

}  // namespace veltrona::core
