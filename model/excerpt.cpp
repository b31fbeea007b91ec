#include "model/excerpt.h"

namespace veltrona::core {

std::optional<std::pair<std::size_t, std::size_t>> value_in_line(std::string_view text, std::string_view value) {
    if (value.empty()) return std::nullopt;
    const std::size_t at = text.find(value);
    if (at == std::string_view::npos) return std::nullopt;
    return std::pair{at, at + value.size()};
}

}  // namespace veltrona::core
