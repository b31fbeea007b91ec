// The windowed program started from the desktop.
#include "validator/startup.h"

#include <cstdio>
#include <cstdlib>

int main() {
    int status = veltrona::validator::run_app();
    // Background workers of the window never keep the program alive.
    std::fflush(nullptr);
    std::_Exit(status);
}
