#include "platform/folder_swap.h"

namespace veltrona::platform {

// Windows cannot exchange two names in one step.
void put_folder_in_place(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!std::filesystem::exists(to)) {
        std::filesystem::rename(from, to);
        return;
    }
    put_folder_in_place_by_moving_aside(from, to);
}

}  // namespace veltrona::platform
