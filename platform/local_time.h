#pragma once
// The current local time written with a strftime format, and moments as calendar dates.

#include <ctime>
#include <string>

namespace veltrona::platform {

// "20261215_093005" for "%Y%m%d_%H%M%S".
std::string local_time_text(const char* format);

// A moment as the calendar reads it, in the local time zone or in UTC.
std::tm local_calendar(std::time_t moment);
std::tm utc_calendar(std::time_t moment);

}  // namespace veltrona::platform
