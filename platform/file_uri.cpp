#include "platform/browser.h"

namespace veltrona::platform {

std::string file_uri(const std::filesystem::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::u8string absolute = std::filesystem::absolute(path).lexically_normal().generic_u8string();
    const std::string text(absolute.begin(), absolute.end());
    // A Windows path starts with its drive, "C:/...": the address names it as "/C:/...".
    const bool drive = text.size() >= 2 && text[1] == ':';
    std::string uri = drive ? "file:///" : "file://";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The colon stays plain only as the drive's, at index 1; elsewhere it becomes "%3A".
        bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                     byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/' || (drive && i == 1);
        if (plain) {
            uri += static_cast<char>(byte);
        } else {
            uri += '%';
            // High half first, then low: byte 0xC4 gives "%C4".
            uri += kHex[byte >> 4];
            uri += kHex[byte & 15];
        }
    }
    return uri;
}

}  // namespace veltrona::platform
