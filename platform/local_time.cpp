/*
 * Turns a moment into calendar fields through the platform's reentrant converters, and formats the
 * current local time on top of that.
 */
#include "platform/local_time.h"

#include <ctime>

namespace veltrona::platform {

std::tm local_calendar(std::time_t moment) {
    std::tm local{};
#ifdef _WIN32
    ::localtime_s(&local, &moment);
#else
    ::localtime_r(&moment, &local);
#endif
    return local;
}

std::tm utc_calendar(std::time_t moment) {
    std::tm utc{};
#ifdef _WIN32
    ::gmtime_s(&utc, &moment);
#else
    ::gmtime_r(&moment, &utc);
#endif
    return utc;
}

std::string local_time_text(const char* format) {
    const std::tm local = local_calendar(std::time(nullptr));
    char text[64];
    // strftime returns 0 when the result and its terminator exceed 64 bytes, so an overlong format
    // yields an empty string.
    std::size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

}  // namespace veltrona::platform
