#include "platform/polish_size.h"

#include <array>

namespace veltrona::platform {

std::string polish_size(std::uint64_t bytes) {
    struct Unit {
        std::uint64_t bytes;
        const char* name;
    };
    constexpr std::array<Unit, 3> UNITS = {{{1'000'000'000, "GB"}, {1'000'000, "MB"}, {1'000, "kB"}}};
    for (std::size_t i = 0; i < UNITS.size(); ++i) {
        const Unit& unit = UNITS[i];
        if (bytes < unit.bytes) continue;
        // In tenths of the unit, computed without floating point so that 999,95 MB rounds up.
        const std::uint64_t tenths = bytes / unit.bytes * 10 + (bytes % unit.bytes * 10 + unit.bytes / 2) / unit.bytes;
        // Rounded up to a thousand of this unit: the next one up says it better.
        if (tenths >= 10'000 && i > 0) return polish_size(UNITS[i - 1].bytes);
        return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " " + unit.name;
    }
    return std::to_string(bytes) + " B";
}

}  // namespace veltrona::platform
