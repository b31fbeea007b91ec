#pragma once
// The current local time written with a strftime format.

#include <string>

namespace veltrona::platform {

// "20261215_093005" for "%Y%m%d_%H%M%S".
std::string local_time_text(const char* format);

}  // namespace veltrona::platform
