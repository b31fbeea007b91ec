/*
 * Rebuilds the arguments as UTF-8 from the wide command line and switches console output to UTF-8.
 */
#include "platform/program_arguments.h"

#include "platform/windows_text.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>

namespace veltrona::platform {

std::vector<std::string> program_arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    // If the split fails, the narrow arguments are used as they came.
    if (wide == nullptr) return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
    std::vector<std::string> arguments;
    // Index 0 is the program's name, so it is skipped.
    for (int i = 1; i < count; ++i) arguments.push_back(utf8_text(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

void use_utf8_console() {
    ::SetConsoleOutputCP(CP_UTF8);
}

}  // namespace veltrona::platform
