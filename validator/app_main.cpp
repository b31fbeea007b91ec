// The windowed program started from the desktop, with the files it was asked to open.
#include "platform/program_arguments.h"
#include "platform/utf8_path.h"
#include "validator/startup.h"

#include <filesystem>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> files;
    for (const auto& argument : veltrona::platform::program_arguments(argc, argv))
        files.push_back(veltrona::platform::path_of_utf8(argument));
    const veltrona::validator::WindowServices services;
    // The window's workers have ended when run_app returns (the App waits for them), so
    // the program ends the way the terminal program does: by returning from main.
    return veltrona::validator::run_app(true, services, files);
}
