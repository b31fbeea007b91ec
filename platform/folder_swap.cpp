/*
 * Swaps two folders with three renames through a temporary name, undoing the first one when the
 * second fails.
 */
#include "platform/folder_swap.h"

namespace veltrona::platform {

void put_folder_in_place_by_moving_aside(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    fs::path aside = to;
    aside += "-poprzedni";
    fs::rename(to, aside);
    try {
        fs::rename(from, to);
    } catch (...) {
        fs::rename(aside, to);
        throw;
    }
    // Leaves the former folder under `from`, as an exchange would.
    fs::rename(aside, from);
}

}  // namespace veltrona::platform
