#include "platform/program_arguments.h"
#include "platform/standard_streams.h"
#include "validator/cli.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    veltrona::platform::hold_closed_standard_streams();
    veltrona::platform::use_utf8_console();
    const std::vector<std::string> arguments = veltrona::platform::program_arguments(argc, argv);
    try {
        return veltrona::validator::main_entry(arguments, std::cout, std::cerr);
    } catch (const std::exception& error) {
        // Anything no step catches ends the run with its description and status 1.
        std::cerr << error.what() << "\n";
        return 1;
    }
}
