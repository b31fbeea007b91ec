/*
 * Holds the system-independent part of the hashing: digest bytes to text, and the one-call form
 * for bytes in memory.
 */
#include "platform/sha256_stream.h"

namespace veltrona::platform {

std::string Sha256::hex_digest() {
    static constexpr char kHex[] = "0123456789abcdef";
    const std::string digest = raw_digest();
    std::string text;
    text.reserve(digest.size() * 2);
    for (const char c : digest) {
        // A plain char may be negative and would index before the table; as unsigned, 0xA7 gives
        // 'a', then '7'.
        const auto byte = static_cast<unsigned char>(c);
        text += kHex[byte >> 4];
        text += kHex[byte & 0x0f];
    }
    return text;
}

std::string sha256_hex(std::string_view bytes) {
    Sha256 hash;
    hash.update(bytes);
    return hash.hex_digest();
}

}  // namespace veltrona::platform
