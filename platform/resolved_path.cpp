/*
 * Settles the spelling of a path in two steps, each with a fallback instead of a thrown file
 * system error.
 */
#include "platform/resolved_path.h"

namespace veltrona::platform {

std::filesystem::path resolved_path(const std::filesystem::path& path) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    if (error) absolute = path;
    auto canonical = std::filesystem::weakly_canonical(absolute, error);
    // The fallback works on the text alone: /a/../b becomes /b even if /a is a link.
    return error ? absolute.lexically_normal() : canonical;
}

}  // namespace veltrona::platform
