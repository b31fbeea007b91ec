/*
 * Finds a value's byte range in a line, trying delimited matches before a bare one so that markup
 * holding the same characters is not taken for it.
 */
#include "model/excerpt.h"

namespace veltrona::model {

std::optional<std::pair<std::size_t, std::size_t>> value_in_line(std::string_view text, std::string_view value) {
    if (value.empty()) return std::nullopt;
    const std::string needle(value);
    for (const auto& [open, close] : {std::pair{">", "<"}, std::pair{"\"", "\""}, std::pair{"'", "'"}}) {
        const std::size_t at = text.find(open + needle + close);
        // Skips the one-byte delimiter: in <S_1>1</S_1> the match starts at 4, giving [5, 6).
        if (at != std::string_view::npos) return std::pair{at + 1, at + 1 + value.size()};
    }
    const std::size_t at = text.find(value);
    if (at == std::string_view::npos) return std::nullopt;
    return std::pair{at, at + value.size()};
}

}  // namespace veltrona::model
