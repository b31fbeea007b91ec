/*
 * Copies bytes unchanged between char and char8_t strings, leaving any transcoding to
 * std::filesystem::path.
 */
#include "platform/utf8_path.h"

namespace veltrona::platform {

std::filesystem::path path_of_utf8(std::string_view text) {
    // The char8_t element type is what marks these bytes as UTF-8 for the constructor.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string utf8_of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string generic_utf8_of(const std::filesystem::path& path) {
    // On Windows a\b becomes a/b here, while utf8_of keeps the backslash.
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace veltrona::platform
