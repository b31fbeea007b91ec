#pragma once
// The few facts of the operating system that code outside platform/ must know.

#include <string_view>

namespace veltrona::platform {

#ifdef _WIN32
inline constexpr bool ON_WINDOWS = true;
inline constexpr std::string_view SYSTEM_LINE_END = "\r\n";
#else
inline constexpr bool ON_WINDOWS = false;
inline constexpr std::string_view SYSTEM_LINE_END = "\n";
#endif

}  // namespace veltrona::platform
