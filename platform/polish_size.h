#pragma once
// File sizes written the Polish way for people: "532 B", "12,4 kB", "98,9 MB", "2,1 GB".

#include <cstdint>
#include <string>

namespace veltrona::platform {

// Decimal units (1 kB = 1000 B), one decimal after a comma, rounded half up; bytes as a whole
// number below 1 kB.
std::string polish_size(std::uint64_t bytes);

}  // namespace veltrona::platform
