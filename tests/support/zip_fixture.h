#pragma once
// ZIP archives made for tests.

#include <cstddef>
#include <string>

namespace veltrona::testing {

// A ZIP archive of exactly `size` bytes: one stored (uncompressed) entry of random
// bytes, written by libzip.
std::string zip_of_size(std::size_t size);

}  // namespace veltrona::testing
