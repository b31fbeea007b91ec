// Times the validator compiled from the official schema on one file, driven by libxml2's SAX2
// parse without a schema:
//
//   build/bench/compiled_validation_speed FILE [rounds, default 3]
//
// Prints the verdict and the wall time of each round; compare with
// `xmllint --noout --stream --schema` and `xmllint --noout --stream` on the same file.
#include "core/compiled_validation_run.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: compiled_validation_speed FILE [rounds]\n");
        return 2;
    }
    const std::filesystem::path path = argv[1];
    const int rounds = argc == 3 ? std::atoi(argv[2]) : 3;
    bool valid = false;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        valid = veltrona::core::compiled_schema_accepts_file(path);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("round %d: %s in %.3f s\n", round + 1, valid ? "valid" : "invalid", took.count());
    }
    return valid ? 0 : 1;
}
