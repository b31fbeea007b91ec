/*
 * Copies the arguments after the program's name; with argc 0 the range is empty.
 */
#include "platform/program_arguments.h"

#include <algorithm>

namespace veltrona::platform {

std::vector<std::string> program_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

void use_utf8_console() {}

}  // namespace veltrona::platform
