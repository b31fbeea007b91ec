#pragma once
// The lines of a file behind a finding: the line before, the finding's own line and the
// line after, each cut around the finding's column when long.

#include "platform/line_pieces.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrona::model {

// Places of findings per file that get their lines; findings past them say so instead.
inline constexpr std::size_t MAX_EXCERPT_PLACES = 1000;
// Characters of a line shown around the column.
inline constexpr std::size_t EXCERPT_WIDTH = 200;

struct ExcerptLine {
    long number = 0;
    platform::LinePiece piece;
};

struct Excerpt {
    std::vector<ExcerptLine> lines;  // in file order; the finding's own line among them
};

// Values up to this many bytes place a finding without a column on its line.
inline constexpr std::size_t MAX_PLACING_VALUE = 200;

// A finding's place: its line and column (0 when it has none) and, without a column, its
// value: on a line longer than an excerpt (a file on one line) the excerpt is cut around
// the place where the file holds that value, so findings of one line differ by it.
struct ExcerptPlace {
    long line = 0;
    long column = 0;
    std::string value;
    auto operator<=>(const ExcerptPlace&) const = default;
};

// Where `value` stands in `text`, the finding's own line: the byte range [first, second) of
// the value as an element's content (">value<"), else as an attribute's ("\"value\"" or
// "'value'"), else its first occurrence; none when it is not there. A value such as "1"
// then marks the content of <S_1>1</S_1>, not the digit of the name.
std::optional<std::pair<std::size_t, std::size_t>> value_in_line(std::string_view text, std::string_view value);

}  // namespace veltrona::model
