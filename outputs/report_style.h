#pragma once
// The stylesheet embedded in the report's head.

#include <string>

namespace veltrona::outputs {

// One rule per line, lines ended with LINE_END.
std::string report_stylesheet();

}  // namespace veltrona::outputs
