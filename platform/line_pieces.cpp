#include "platform/line_pieces.h"

#include "platform/line_decoding.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace veltrona::platform {
namespace {

// At most four bytes a character: this many bytes on each side of a column hold the
// characters a piece can take.
std::size_t byte_reach(std::size_t width) { return 4 * width; }

// UTF-16, with a byte-order mark or, without one, as libxml2 recognises it by "<?" in two
// bytes: its bytes are no text of lines, and half of them would be NULs.
bool is_utf16(std::string_view head) {
    for (const std::string_view start : {std::string_view("\xFF\xFE"), std::string_view("\xFE\xFF"),
                                         std::string_view("<\0?\0", 4), std::string_view("\0<\0?", 4)})
        if (head.starts_with(start)) return true;
    return false;
}

// What one pass keeps of a wanted line: the bytes within reach of its columns.
struct LineCapture {
    std::size_t low = 0;   // byte offset of the first byte kept
    std::size_t high = 0;  // one past the last byte kept
    std::string bytes;     // the bytes [low, high) seen so far
    std::size_t length = 0;  // the line's length in bytes, once it ended
};

// The piece of a captured line around `column`.
LinePiece piece_of(const LineCapture& capture, long column, std::size_t width, const LineDecoding& decoding) {
    const std::string_view kept = capture.bytes;
    const std::size_t end_of_line = capture.low + kept.size();  // the line ends inside the kept bytes or later
    std::size_t at = column > 0 ? static_cast<std::size_t>(column - 1) : 0;
    at = std::clamp(at, capture.low, end_of_line);
    // Character starts in the kept bytes before and after the column.
    std::vector<std::size_t> before;
    for (std::size_t i = at; i > capture.low;) {
        --i;
        if (decoding.starts_character(static_cast<unsigned char>(kept[i - capture.low]))) before.push_back(i);
        if (before.size() > width) break;
    }
    std::vector<std::size_t> after;
    for (std::size_t i = at; i < end_of_line && after.size() <= width; ++i)
        if (decoding.starts_character(static_cast<unsigned char>(kept[i - capture.low]))) after.push_back(i);
    // Half before, the rest after; a short side leaves its share to the other.
    std::size_t take_before = std::min(before.size(), width / 2);
    std::size_t take_after = std::min(after.size(), width - take_before);
    take_before = std::min(before.size(), width - take_after);
    const std::size_t from = take_before == 0 ? at : before[take_before - 1];
    const std::size_t to = take_after < after.size() ? after[take_after] : end_of_line;
    LinePiece piece;
    piece.text = decoding.text(kept.substr(from - capture.low, to - from));
    piece.cut_before = from > 0;
    piece.cut_after = to < capture.length;
    return piece;
}

}  // namespace

std::map<LinePlace, LinePiece> read_line_pieces(const std::filesystem::path& path,
                                                  const std::vector<LinePlace>& wanted, std::size_t width) {
    InputFile file(path);
    return read_line_pieces(file, wanted, width);
}

std::map<LinePlace, LinePiece> read_line_pieces(InputFile& file, const std::vector<LinePlace>& wanted,
                                                  std::size_t width) {
    std::map<LinePlace, LinePiece> pieces;
    if (wanted.empty() || width == 0) return pieces;
    // Per wanted line, the span of bytes its columns need.
    std::map<long, LineCapture> captures;
    for (const auto& [line, column] : wanted) {
        if (line < 1) continue;
        const std::size_t at = column > 0 ? static_cast<std::size_t>(column - 1) : 0;
        const std::size_t low = at > byte_reach(width) ? at - byte_reach(width) : 0;
        const std::size_t high = at + byte_reach(width);
        auto [entry, added] = captures.try_emplace(line, LineCapture{low, high});
        if (!added) {
            entry->second.low = std::min(entry->second.low, low);
            entry->second.high = std::max(entry->second.high, high);
        }
    }
    if (captures.empty()) return pieces;

    if (!file.is_open()) return pieces;
    std::error_code error;
    file.rewind(error);
    if (error) return pieces;
    const long last_line = captures.rbegin()->first;
    std::vector<char> buffer(1 << 16);
    long line = 1;
    std::size_t offset = 0;  // of the next byte within its line
    // Lines only grow: the next wanted line is found by stepping on, not by a search per line.
    auto next_wanted = captures.begin();
    const auto capture_of = [&](long number) {
        while (next_wanted != captures.end() && next_wanted->first < number) ++next_wanted;
        return next_wanted != captures.end() && next_wanted->first == number ? next_wanted : captures.end();
    };
    auto capture = capture_of(line);
    bool first_chunk = true;
    LineDecoding decoding;
    while (line <= last_line) {
        const std::size_t count = file.read(buffer.data(), buffer.size(), error);
        if (error || count == 0) break;
        const char* data = buffer.data();
        std::size_t size = count;
        if (first_chunk) {
            first_chunk = false;
            const std::string_view head(data, size);
            if (is_utf16(head)) return pieces;
            decoding = LineDecoding::of_document(head);
        }
        while (size > 0 && line <= last_line) {
            const char* newline = static_cast<const char*>(std::memchr(data, '\n', size));
            const std::size_t piece = newline != nullptr ? static_cast<std::size_t>(newline - data) : size;
            if (capture != captures.end()) {
                LineCapture& kept = capture->second;
                const std::size_t from = std::max(offset, kept.low);
                const std::size_t to = std::min(offset + piece, kept.high);
                if (from < to) kept.bytes.append(data + (from - offset), to - from);
            }
            offset += piece;
            if (newline == nullptr) break;
            if (capture != captures.end()) {
                LineCapture& kept = capture->second;
                kept.length = offset;
                // The "\r" of a "\r\n" line end is not part of the line.
                if (kept.length > 0 && kept.low + kept.bytes.size() == kept.length && !kept.bytes.empty() &&
                    kept.bytes.back() == '\r') {
                    kept.bytes.pop_back();
                    --kept.length;
                }
            }
            data = newline + 1;
            size -= piece + 1;
            ++line;
            offset = 0;
            capture = capture_of(line);
        }
    }
    // Lines the pass went through, and the last line of a file without a final line end.
    const auto exists = [&](long number) { return number < line || (number == line && offset > 0); };
    if (exists(line) && capture != captures.end()) capture->second.length = offset;
    for (const auto& [number, column] : wanted) {
        const auto found = captures.find(number);
        if (found == captures.end() || !exists(number)) continue;
        pieces[{number, column}] = piece_of(found->second, column, width, decoding);
    }
    return pieces;
}

}  // namespace veltrona::platform
