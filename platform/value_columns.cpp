#include "platform/value_columns.h"

#include "platform/line_decoding.h"

#include <algorithm>
#include <vector>

namespace veltrona::platform {

std::map<std::pair<long, std::string>, long> value_columns(InputFile& file,
                                                          const std::map<long, std::set<std::string>>& wanted) {
    std::map<std::pair<long, std::string>, long> columns;
    if (wanted.empty() || !file.is_open()) return columns;
    std::error_code error;
    file.rewind(error);
    if (error) return columns;
    std::size_t longest = 0;
    for (const auto& [line, values] : wanted)
        for (const auto& value : values) longest = std::max(longest, value.size());
    // A byte decodes to at least one byte of text: a run of more bytes than the longest
    // value can match none.
    const std::size_t longest_run = longest;

    enum class In { text, tag, quoted };
    In in = In::text;
    char quote = 0;
    std::string run;        // the bytes of the current content or attribute value
    bool run_too_long = false;
    std::size_t run_start = 0;  // its byte offset in its line
    long line = 1;
    std::size_t offset = 0;
    const long last_line = wanted.rbegin()->first;
    auto current = wanted.find(line);
    LineDecoding decoding;
    bool first_chunk = true;

    const auto start_run = [&] {
        run.clear();
        run_too_long = false;
        run_start = offset + 1;  // the byte after the opening '>' or quote
    };
    const auto end_run = [&] {
        if (current == wanted.end() || run_too_long || run.empty()) return;
        std::string text = decoding.single_byte() ? decoding.text(run) : run;
        if (current->second.contains(text)) columns.try_emplace({line, std::move(text)}, static_cast<long>(run_start + 1));
    };

    std::vector<char> buffer(1 << 16);
    while (line <= last_line) {
        const std::size_t count = file.read(buffer.data(), buffer.size(), error);
        if (error || count == 0) break;
        if (first_chunk) {
            first_chunk = false;
            decoding = LineDecoding::of_document(std::string_view(buffer.data(), count));
        }
        for (std::size_t i = 0; i < count && line <= last_line; ++i, ++offset) {
            const char byte = buffer[i];
            if (byte == '\n') {
                ++line;
                offset = static_cast<std::size_t>(-1);  // the next byte is the line's first
                current = wanted.find(line);
                run.clear();
                run_too_long = true;  // a value spread over lines is no value of one line
                continue;
            }
            switch (in) {
                case In::text:
                    if (byte == '<') {
                        end_run();
                        in = In::tag;
                        continue;
                    }
                    break;
                case In::tag:
                    if (byte == '>') {
                        in = In::text;
                        start_run();
                    } else if (byte == '"' || byte == '\'') {
                        in = In::quoted;
                        quote = byte;
                        start_run();
                    }
                    continue;
                case In::quoted:
                    if (byte == quote) {
                        end_run();
                        in = In::tag;
                        continue;
                    }
                    break;
            }
            if (run_too_long) continue;
            if (run.size() == longest_run) {
                run_too_long = true;
                run.clear();
            } else {
                run += byte;
            }
        }
    }
    return columns;
}

std::map<std::pair<long, long>, long> byte_columns(InputFile& file, const std::map<long, std::set<long>>& wanted) {
    std::map<std::pair<long, long>, long> columns;
    if (wanted.empty() || !file.is_open()) return columns;
    std::error_code error;
    file.rewind(error);
    if (error) return columns;
    const long last_line = wanted.rbegin()->first;
    long line = 1;
    long byte = 0;        // bytes of the line so far
    long characters = 0;  // characters of the line so far
    auto current = wanted.find(line);
    auto next_column = current != wanted.end() ? current->second.begin() : std::set<long>::const_iterator();
    LineDecoding decoding;
    bool first_chunk = true;
    std::vector<char> buffer(1 << 16);
    while (line <= last_line) {
        const std::size_t count = file.read(buffer.data(), buffer.size(), error);
        if (error || count == 0) break;
        if (first_chunk) {
            first_chunk = false;
            decoding = LineDecoding::of_document(std::string_view(buffer.data(), count));
        }
        for (std::size_t i = 0; i < count && line <= last_line; ++i) {
            if (buffer[i] == '\n') {
                ++line;
                byte = characters = 0;
                current = wanted.find(line);
                if (current != wanted.end()) next_column = current->second.begin();
                continue;
            }
            ++byte;
            if (current == wanted.end() || next_column == current->second.end()) continue;
            if (!decoding.starts_character(static_cast<unsigned char>(buffer[i]))) continue;
            ++characters;
            while (next_column != current->second.end() && *next_column <= characters) {
                columns[{line, *next_column}] = byte;
                ++next_column;
            }
        }
    }
    return columns;
}

}  // namespace veltrona::platform
