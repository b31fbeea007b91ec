#include "platform/value_columns.h"

#include "platform/line_decoding.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace veltrona::platform {
namespace {

// The text of content or of an attribute's value with the predefined entities replaced, as
// the parser gives it ("Kowalski &amp; Syn" is the value "Kowalski & Syn").
std::string with_entities_replaced(std::string text) {
    if (text.find('&') == std::string::npos) return text;
    static constexpr std::pair<std::string_view, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string replaced;
    for (std::size_t at = 0; at < text.size();) {
        bool found = false;
        for (const auto& [entity, character] : entities) {
            if (std::string_view(text).substr(at).starts_with(entity)) {
                replaced += character;
                at += entity.size();
                found = true;
                break;
            }
        }
        if (!found) replaced += text[at++];
    }
    return replaced;
}

// Reads the file from its start in blocks and hands each to `take` while `more()` holds; the
// first block also tells the document's line decoding. Nothing is read when the rewind fails.
template <class More, class Take>
void _read_blocks(InputFile& file, LineDecoding& decoding, More more, Take take) {
    std::error_code error;
    file.rewind(error);
    if (error) return;
    std::vector<char> buffer(1 << 16);
    bool first_block = true;
    while (more()) {
        const std::size_t count = file.read(buffer.data(), buffer.size(), error);
        if (error || count == 0) return;
        if (first_block) {
            first_block = false;
            decoding = LineDecoding::of_document(std::string_view(buffer.data(), count));
        }
        take(buffer.data(), buffer.data() + count);
    }
}

}  // namespace

std::map<std::pair<long, std::string>, long> value_columns(InputFile& file,
                                                          const std::map<long, std::set<std::string>>& wanted) {
    std::map<std::pair<long, std::string>, long> columns;
    if (wanted.empty() || !file.is_open()) return columns;
    std::size_t longest = 0;
    for (const auto& [line, values] : wanted)
        for (const auto& value : values) longest = std::max(longest, value.size());
    // Each byte of a value comes from at most six bytes of the file ("&quot;"): a run of
    // more bytes than this can match no value.
    const std::size_t longest_run = longest * 6;

    enum class In { text, tag, quoted };
    In in = In::text;
    char quote = 0;
    std::string run;        // the bytes of the current content or attribute value
    bool run_too_long = false;
    std::size_t run_start = 0;  // its byte offset in its line
    long line = 1;
    std::size_t offset = 0;     // of the next byte in its line
    const long last_line = wanted.rbegin()->first;
    auto current = wanted.find(line);
    LineDecoding decoding;

    // A run starts after the '>' or quote at `offset`.
    const auto start_run = [&] {
        run.clear();
        run_too_long = false;
        run_start = offset + 1;
    };
    const auto take = [&](const char* from, const char* to) {
        if (run_too_long) return;
        const auto size = static_cast<std::size_t>(to - from);
        if (run.size() + size > longest_run) {
            run_too_long = true;
            run.clear();
        } else {
            run.append(from, size);
        }
    };
    const auto end_run = [&] {
        if (current == wanted.end() || run_too_long || run.empty()) return;
        std::string text = with_entities_replaced(decoding.single_byte() ? decoding.text(run) : run);
        if (current->second.contains(text)) columns.try_emplace({line, std::move(text)}, static_cast<long>(run_start + 1));
    };
    // The bytes of one line, or of a part of it: content and values are skipped over to
    // their end at once, which keeps a line of a hundred megabytes quick.
    const auto scan = [&](const char* from, const char* to) {
        while (from < to) {
            if (in == In::tag) {
                const char byte = *from;
                if (byte == '>') {
                    in = In::text;
                    start_run();
                } else if (byte == '"' || byte == '\'') {
                    in = In::quoted;
                    quote = byte;
                    start_run();
                }
                ++from;
                ++offset;
                continue;
            }
            const char stop_byte = in == In::text ? '<' : quote;
            const auto* stop = static_cast<const char*>(std::memchr(from, stop_byte, static_cast<std::size_t>(to - from)));
            const char* until = stop != nullptr ? stop : to;
            take(from, until);
            offset += static_cast<std::size_t>(until - from);
            from = until;
            if (stop == nullptr) break;
            end_run();
            in = In::tag;
            ++from;
            ++offset;
        }
    };

    _read_blocks(file, decoding, [&] { return line <= last_line; }, [&](const char* data, const char* end) {
        while (data < end && line <= last_line) {
            const auto* newline = static_cast<const char*>(std::memchr(data, '\n', static_cast<std::size_t>(end - data)));
            const char* line_end = newline != nullptr ? newline : end;
            scan(data, line_end);  // a line not wanted too: where its markup stands matters for the next
            if (newline == nullptr) break;
            data = newline + 1;
            ++line;
            offset = 0;
            current = wanted.find(line);
            run.clear();
            run_too_long = true;  // a value spread over lines is no value of one line
        }
    });
    return columns;
}

std::map<std::pair<long, long>, long> byte_columns(InputFile& file, const std::map<long, std::set<long>>& wanted) {
    std::map<std::pair<long, long>, long> columns;
    if (wanted.empty() || !file.is_open()) return columns;
    const long last_line = wanted.rbegin()->first;
    long line = 1;
    long byte = 0;        // bytes of the line so far
    long characters = 0;  // characters of the line so far
    auto current = wanted.find(line);
    auto next_column = current != wanted.end() ? current->second.begin() : std::set<long>::const_iterator();
    LineDecoding decoding;
    _read_blocks(file, decoding, [&] { return line <= last_line; }, [&](const char* data, const char* end) {
        for (const char* at = data; at < end && line <= last_line; ++at) {
            if (*at == '\n') {
                ++line;
                byte = characters = 0;
                current = wanted.find(line);
                if (current != wanted.end()) next_column = current->second.begin();
                continue;
            }
            ++byte;
            if (current == wanted.end() || next_column == current->second.end()) continue;
            if (!decoding.starts_character(static_cast<unsigned char>(*at))) continue;
            ++characters;
            while (next_column != current->second.end() && *next_column <= characters) {
                columns[{line, *next_column}] = byte;
                ++next_column;
            }
        }
    });
    return columns;
}

}  // namespace veltrona::platform
