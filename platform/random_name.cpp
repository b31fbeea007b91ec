/*
 * Fills a name template from std::random_device, without checking whether the resulting name is
 * taken.
 */
#include "platform/random_name.h"

#include <random>

namespace veltrona::platform {

std::string with_random_letters(std::string pattern) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    const auto at = pattern.rfind("XXXXXX");
    if (at == std::string::npos) return pattern;
    // The `- 1` leaves out the literal's closing NUL, so the index runs from 0 to 61.
    for (std::size_t i = 0; i < 6; ++i) pattern[at + i] = kLetters[random() % (sizeof kLetters - 1)];
    return pattern;
}

}  // namespace veltrona::platform
