#pragma once
// Pieces of a text file's lines, read in one pass: for a line and a byte column, the
// characters around the column. Findings show the lines of the file behind them this way;
// a line of any length (a whole file written on one line) costs only its piece.

#include "platform/input_file.h"

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace veltrona::platform {

struct LinePiece {
    std::string text;  // valid UTF-8, decoded from the 8-bit encoding the document declares, if
                       // any: bytes that are no character become U+FFFD; no line end
    bool cut_before = false;  // the line goes on to the left of the piece
    bool cut_after = false;   // and to the right
};

// (line, column), both from 1 as libxml2 counts them: lines end at "\n" (a "\r" before it is
// not part of the line; a "\r" alone ends no line, for libxml2 neither), the column is a byte
// offset into the line (libxml2's columns count characters: see value_columns.h).
using LinePlace = std::pair<long, long>;

// For every wanted place that the file has, at most `width` characters of its line: half of
// them before the column, the rest from it on, more on one side when the line ends on the
// other. Reads the file once, up to the last line wanted. A file that cannot be read, or
// one in UTF-16 (with or without a byte-order mark), gives nothing; so does anything but a
// regular file.
std::map<LinePlace, LinePiece> read_line_pieces(const std::filesystem::path& path,
                                                  const std::vector<LinePlace>& wanted, std::size_t width);
// The same from a file already open, read from its first byte to the size it had when opened.
std::map<LinePlace, LinePiece> read_line_pieces(InputFile& file, const std::vector<LinePlace>& wanted,
                                                  std::size_t width);

}  // namespace veltrona::platform
