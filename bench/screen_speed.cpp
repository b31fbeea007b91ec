// Times the screen that the reading-ahead thread runs over every block of a document
// (platform::XmlScreen), on one file held in memory and fed in the blocks that thread takes:
//
//   build/bench/screen_speed FILE [rounds, default 5]
//
// Prints whether the screen refuses the document and the wall time of each round.
#include "platform/read_ahead.h"
#include "platform/xml_screen.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: screen_speed FILE [rounds]\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file.is_open()) {
        std::fprintf(stderr, "screen_speed: cannot open %s\n", argv[1]);
        return 2;
    }
    const std::string document((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const int rounds = argc == 3 ? std::atoi(argv[2]) : 5;
    const std::size_t block = veltrona::platform::ReadAhead::BLOCK_BYTES;
    bool refused = false;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        veltrona::platform::XmlScreen screen;
        for (std::size_t at = 0; at < document.size(); at += block) {
            screen.feed(std::string_view(document).substr(at, block));
        }
        refused = screen.finish().has_value();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("round %d: %s in %.3f s\n", round + 1, refused ? "refused" : "may be parsed", took.count());
    }
    return refused ? 1 : 0;
}
