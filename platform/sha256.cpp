/*
 * Hashes a file in one pass, feeding each block to a Sha256 as it is read, so memory use does not
 * grow with the file.
 */
#include "platform/sha256.h"

#include "platform/sha256_stream.h"
#include "platform/unique_fd.h"
#include "platform/utf8_path.h"

#include <system_error>
#include <vector>

namespace veltrona::platform {
std::string sha256_file(const std::filesystem::path& path) {
    std::error_code error;
    UniqueFd file = open_for_reading(path, error);
    if (error) throw std::system_error(error, utf8_of(path));
    Sha256 hash;
    std::vector<char> block(1 << 20);
    while (std::size_t got = read_some(file, block.data(), block.size(), error)) {
        hash.update(std::string_view(block.data(), got));
    }
    // A zero count ends the loop; only `error` tells a failed read from the end of the file.
    if (error) throw std::system_error(error, utf8_of(path));
    return hash.hex_digest();
}

}  // namespace veltrona::platform
