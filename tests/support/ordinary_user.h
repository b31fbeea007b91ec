#pragma once
// Runs as the ordinary user "nobody", for tests that need the program without root's rights.

#include <filesystem>

namespace veltrona::testing {

// Whether "nobody" can run the program and read the shipped schema: a checkout inside a folder
// closed to other users (mktemp -d makes one) is out of its reach, and such tests cannot run there.
bool ordinary_user_reaches_the_program();

}  // namespace veltrona::testing
