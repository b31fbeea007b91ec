#pragma once
// The fields of a spool line: texts and numbers in a fixed order, each followed by a unit
// separator, with line breaks, separators and backslashes escaped. Much cheaper than JSON for
// the millions of lines a spool can get; the lines live only in the run's own spool.

#include <optional>
#include <string>
#include <string_view>

namespace veltrona::model {

inline constexpr char FIELD_SEPARATOR = '\x1f';

void append_field(std::string_view text, std::string& out);
// An absent value is written as a lone backslash, which no escaped text is.
void append_optional_field(const std::optional<std::string>& text, std::string& out);
void append_number_field(const std::optional<long>& number, std::string& out);

// Reads the fields of a line one after another, with or without its '\n'.
class SpoolFields {
public:
    explicit SpoolFields(std::string_view line);

    std::string raw();  // as written, escapes included
    std::string text();
    std::optional<std::string> optional_text();
    std::optional<long> number();

private:
    std::string_view line_;
    std::size_t at_ = 0;
};

}  // namespace veltrona::model
