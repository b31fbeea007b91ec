/*
 * Turns a finding into one line for the spool and back. Each field ends with a separator, the last
 * one too, and line breaks and separators inside texts are escaped, so a reader can cut lines and
 * fields by plain search and unescape afterwards. Fields carry no names: append_issue_line and
 * issue_from_line must handle them in the same order, and a field added to one needs its place in
 * the other.
 */
#include "model/issue_line.h"

#include <charconv>

namespace veltrona::model {
namespace {

constexpr char SEPARATOR = '\x1f';

// The escape of a character the line cannot hold as it is; null for any other.
const char* escape_of(char c) {
    // The backslash needs an escape as well, or a text holding a backslash and an n would be read
    // back as a line break.
    switch (c) {
        case '\\': return "\\\\";
        case '\n': return "\\n";
        case '\r': return "\\r";
        case SEPARATOR: return "\\s";
        default: return nullptr;
    }
}

void append_text(std::string_view text, std::string& out) {
    // Runs of plain characters are copied whole.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (const char* escape = escape_of(text[i])) {
            // `plain` is where the run not yet copied starts. For a, line break, b: at i = 1 the
            // "a" is copied, the escape follows and `plain` becomes 2, leaving "b" for the append
            // after the loop.
            out.append(text, plain, i - plain);
            out += escape;
            plain = i + 1;
        }
    }
    // When the last character was escaped, `plain` equals the size and nothing is appended.
    out.append(text, plain, std::string_view::npos);
    out += SEPARATOR;
}

// An absent value is written as a lone backslash, which no escaped text is.
void append_optional_text(const std::optional<std::string>& text, std::string& out) {
    if (text) {
        append_text(*text, out);
    } else {
        out += '\\';
        out += SEPARATOR;
    }
}

// No number gives an empty field, which Fields::number reads as no value.
void append_number(const std::optional<long>& number, std::string& out) {
    if (number) out += std::to_string(*number);
    out += SEPARATOR;
}

// Reads the fields of a line one after another.
class Fields {
public:
    // Keeps a view, so the line must outlive the reader.
    explicit Fields(std::string_view line) : line_(line) {
        if (line_.ends_with('\n')) line_.remove_suffix(1);
    }

    std::string raw() {
        // Without a further separator the field runs to the end of the line. Asking for more
        // fields than the line holds can move at_ past its end, where substr throws
        // std::out_of_range.
        const std::size_t end = std::min(line_.find(SEPARATOR, at_), line_.size());
        std::string field(line_.substr(at_, end - at_));
        at_ = end + 1;
        return field;
    }

    std::string text() { return unescaped(raw()); }

    std::optional<std::string> optional_text() {
        std::string field = raw();
        // Compared before unescaping: a text of one backslash is stored as two, so it cannot be
        // mistaken for an absent value.
        if (field == "\\") return std::nullopt;
        return unescaped(field);
    }

    std::optional<long> number() {
        const std::string field = raw();
        long value = 0;
        const auto read = std::from_chars(field.data(), field.data() + field.size(), value);
        // The whole field must be a number that fits a long: "12x" gives no value, not 12.
        if (field.empty() || read.ec != std::errc() || read.ptr != field.data() + field.size()) return std::nullopt;
        return value;
    }

private:
    static std::string unescaped(const std::string& field) {
        if (field.find('\\') == std::string::npos) return field;
        std::string text;
        text.reserve(field.size());
        for (std::size_t i = 0; i < field.size(); ++i) {
            // A backslash at the very end has nothing to escape and is kept; append_text writes
            // none such.
            if (field[i] != '\\' || i + 1 == field.size()) {
                text += field[i];
                continue;
            }
            switch (field[++i]) {
                case 'n': text += '\n'; break;
                case 'r': text += '\r'; break;
                case 's': text += SEPARATOR; break;
                // Also turns a doubled backslash back into one.
                default: text += field[i];
            }
        }
        return text;
    }

    std::string_view line_;
    std::size_t at_ = 0;
};

}  // namespace

void append_issue_line(const Issue& issue, std::string& out) {
    out += issue.level == Level::error ? 'E' : 'W';
    out += SEPARATOR;
    append_text(issue.category, out);
    append_text(issue.code, out);
    append_text(issue.message, out);
    append_number(issue.line, out);
    append_number(issue.column, out);
    append_text(issue.path, out);
    append_text(issue.local_path, out);
    append_text(issue.technical, out);
    append_text(issue.account_number, out);
    append_text(issue.account_name, out);
    append_text(issue.field_path, out);
    append_optional_text(issue.field_value, out);
    out += '\n';
}

Issue issue_from_line(std::string_view line) {
    Fields fields(line);
    Issue issue;
    issue.level = fields.raw() == "E" ? Level::error : Level::warning;
    issue.category = fields.text();
    issue.code = fields.text();
    issue.message = fields.text();
    issue.line = fields.number();
    issue.column = fields.number();
    issue.path = fields.text();
    issue.local_path = fields.text();
    issue.technical = fields.text();
    issue.account_number = fields.text();
    issue.account_name = fields.text();
    issue.field_path = fields.text();
    issue.field_value = fields.optional_text();
    return issue;
}

}  // namespace veltrona::model
