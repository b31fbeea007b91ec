#pragma once
// Names for temporary files and folders.

#include <string>

namespace veltrona::platform {

// `pattern` with its last "XXXXXX" replaced by six random letters and digits.
std::string with_random_letters(std::string pattern);

}  // namespace veltrona::platform
