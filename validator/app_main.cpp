// The windowed program started from the desktop.
#include "validator/startup.h"

int main() {
    // The window's workers have ended when run_app returns (the App waits for them), so
    // the program ends the way the terminal program does: by returning from main.
    return veltrona::validator::run_app();
}
