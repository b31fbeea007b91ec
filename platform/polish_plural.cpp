/*
 * Picks the Polish noun form from the last digits of a count, its sign ignored.
 */
#include "platform/polish_plural.h"

namespace veltrona::platform {

std::string_view plural_form(std::int64_t count, const PolishNoun& noun) {
    std::int64_t magnitude = count < 0 ? -count : count;
    if (magnitude == 1) return noun.one;
    std::int64_t last = magnitude % 10, last_two = magnitude % 100;
    // 22 gives few, but 12 and 112 both end in 12 and give many.
    if (last >= 2 && last <= 4 && (last_two < 12 || last_two > 14)) return noun.few;
    return noun.many;
}

std::string counted(std::int64_t count, const PolishNoun& noun) {
    return std::to_string(count) + " " + std::string(plural_form(count, noun));
}

}  // namespace veltrona::platform
