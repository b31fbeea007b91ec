#pragma once
// Windows only: texts between the program's UTF-8 and the UTF-16 of the Windows API, and
// the system's error codes as the errno values the rest of the program reports.

#include <string>
#include <string_view>

namespace veltrona::platform {

std::wstring wide_text(std::string_view utf8);
std::string utf8_text(std::wstring_view wide);

// The errno value closest to a GetLastError() code (EIO for the unknown ones).
int errno_of_windows_error(unsigned long code);

}  // namespace veltrona::platform
