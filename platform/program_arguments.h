#pragma once
// The terminal program's arguments and console, the same on every system: arguments as
// UTF-8 texts, and a console that shows UTF-8 output as such.

#include <string>
#include <vector>

namespace veltrona::platform {

// The arguments after the program's name. On Windows they are read from the wide command
// line, so that Polish letters in file and folder names arrive whole.
std::vector<std::string> program_arguments(int argc, char** argv);

// Makes the console show the program's UTF-8 output (Windows' console code page); nothing
// to do elsewhere.
void use_utf8_console();

}  // namespace veltrona::platform
