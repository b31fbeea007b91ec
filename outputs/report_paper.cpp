#include "outputs/report_paper.h"

#include "finding_codes.h"
#include "outputs/html_escape.h"
#include "outputs/report_format.h"
#include "outputs/report_sections.h"
#include "platform/polish_amount.h"
#include "platform/text.h"

#include <string_view>
#include <unordered_map>

namespace veltrona::outputs {
namespace {

// Findings of a file beyond which its section is laid out only when it comes into view.
constexpr std::int64_t LAID_OUT_WHEN_SEEN = 2000;

// A piece this large goes to the file before the next is written.
constexpr std::size_t PIECE_SIZE = 64 * 1024;

// A CSS string holding `text`: letters, digits and a few harmless signs stand as they are,
// characters beyond ASCII too; every other ASCII character (quotes, backslash, "<", line
// breaks) is a hexadecimal escape, and a byte that is not UTF-8 becomes U+FFFD, so no text
// can end the string or the style element.
std::string css_string(std::string_view text) {
    static constexpr char hex_digits[] = "0123456789abcdef";
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            const std::size_t size = platform::utf8_char_size(text.substr(i));
            if (size == 0) {
                out += "\\fffd ";
                continue;
            }
            out.append(text, i, size);
            i += size - 1;
        } else if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                   std::string_view(" .,-_:()/").find(static_cast<char>(byte)) != std::string_view::npos) {
            out += static_cast<char>(byte);
        } else {
            out += '\\';
            out += hex_digits[byte >> 4];
            out += hex_digits[byte & 0xF];
            out += ' ';
        }
    }
    return out + "\"";
}

// "plik.xml · NIP 5260250274 · 01.01.2024 – 31.12.2024"; the name alone without a header.
std::string page_header(const model::FileResult& result) {
    std::string text = base_name(result.filename);
    if (const auto& header = result.header) {
        text += " · NIP " + (header->NIP.empty() ? std::string("nie podany") : header->NIP);
        const auto day = [](const std::string& date) { return date.empty() ? std::string("(brak)") : polish_date(date); };
        text += " · " + day(header->DataOd) + " – " + day(header->DataDo);
    }
    return text;
}

struct CodeGroup {
    std::string code;
    std::string category;
    std::int64_t errors = 0;
    std::int64_t warnings = 0;
    std::vector<model::Issue> first;  // the first PRINTED_FINDINGS_PER_CODE findings
};

// The codes of a file's findings in the order of their first finding, with their counts and
// first findings, in one reading.
std::vector<CodeGroup> code_groups(const model::FileResult& result) {
    std::vector<CodeGroup> groups;
    std::unordered_map<std::string, std::size_t> index;
    for (auto issues = result.iter_all_issues(); auto issue = issues.next();) {
        auto [at, added] = index.try_emplace(issue->code, groups.size());
        if (added) groups.push_back({issue->code, issue->category});
        CodeGroup& group = groups[at->second];
        (issue->level == model::Level::error ? group.errors : group.warnings) += 1;
        if (group.first.size() < static_cast<std::size_t>(PRINTED_FINDINGS_PER_CODE)) group.first.push_back(std::move(*issue));
    }
    return groups;
}

std::string_view explanation_of(std::string_view code) {
    for (const model::CatalogueRow& row : model::FINDINGS_CATALOGUE) {
        if (row.code == code) return row.explanation;
    }
    return {};
}

// "21 020 błędów", "2 błędy i 1 ostrzeżenie".
std::string level_counts(const CodeGroup& group) {
    if (group.warnings == 0) return grouped_count(group.errors, ERROR_NOUN);
    if (group.errors == 0) return grouped_count(group.warnings, WARNING_NOUN);
    return grouped_count(group.errors, ERROR_NOUN) + " i " + grouped_count(group.warnings, WARNING_NOUN);
}

// A finding on one line: level, place, message, value and account; the technical message
// and the file's lines under it, which the print choice may leave off.
void append_printed_finding(std::string& out, const model::Issue& issue, const model::Excerpt* excerpt) {
    out += "<li><strong>";
    out += model::level_text(issue.level);
    out += "</strong> · ";
    append_escaped(out, finding_place(issue));
    if (issue.line) {
        out += ", wiersz " + std::to_string(*issue.line);
        if (issue.column) out += ", kolumna " + std::to_string(*issue.column);
    }
    out += " – ";
    append_escaped(out, issue.message);
    if (issue.field_value) {
        out += " <strong>Wartość w XML:</strong> ";
        append_escaped(out, *issue.field_value);
    }
    if (!issue.account_number.empty()) {
        out += " Konto: ";
        append_escaped(out, issue.account_number);
        if (!issue.account_name.empty()) {
            out += " - ";
            append_escaped(out, issue.account_name);
        }
    }
    if (!issue.technical.empty()) {
        out += "<div class=\"print-details\"><div class=\"muted small\">Oryginalny komunikat techniczny</div>"
               "<div class=\"technical\">";
        append_escaped(out, issue.technical);
        out += "</div></div>";
    }
    if (excerpt != nullptr && !excerpt->lines.empty()) {
        out += "<div class=\"print-details\"><div class=\"muted small\">" + excerpt_title(*excerpt) +
               "</div><div class=\"excerpt\">";
        append_excerpt_lines(out, *excerpt, issue);
        out += "</div></div>";
    }
    out += "</li>";
}

// One code: its heading and explanation, its first findings whole, the lines of the others.
void append_group(std::string& out, const model::FileResult& result, const CodeGroup& group,
                  const std::function<void()>& emit) {
    const std::int64_t total = group.errors + group.warnings;
    out += "<div class=\"print-group\"><h4>";
    append_escaped(out, group.code);
    out += " · ";
    append_escaped(out, group.category);
    out += " · " + level_counts(group) + "</h4>";
    if (const std::string_view explanation = explanation_of(group.code); !explanation.empty()) {
        out += "<p class=\"muted small\">";
        append_escaped(out, explanation);
        out += "</p>";
    }
    out += "<ol>";
    for (const model::Issue& issue : group.first) append_printed_finding(out, issue, result.excerpt_of(issue));
    out += "</ol>";
    const std::int64_t written = static_cast<std::int64_t>(group.first.size());
    if (written == total) {
        out += "</div>";
        return;
    }
    // The others by their lines: one more reading, only for a code with more findings.
    std::int64_t skipped = 0;
    std::int64_t without_line = 0;
    bool lines_started = false;
    for (auto issues = result.iter_all_issues(); auto issue = issues.next();) {
        if (issue->code != group.code || ++skipped <= written) continue;
        if (!issue->line) {
            ++without_line;
            continue;
        }
        if (!lines_started) {
            out += "<p class=\"places\">Dalsze " + grouped_count(total - written, FINDING_NOUN) +
                   " z tym kodem, w wierszach: ";
            lines_started = true;
        } else {
            out += ", ";
        }
        out += std::to_string(*issue->line);
        if (out.size() >= PIECE_SIZE) emit();
    }
    if (lines_started) out += ".</p>";
    if (without_line != 0) {
        out += lines_started ? "<p class=\"places\">Spośród nich bez numeru wiersza: "
                             : "<p class=\"places\">Dalsze z tym kodem, bez numeru wiersza: ";
        out += platform::polish_count(without_line) + ".</p>";
    }
    out += "</div>";
}

}  // namespace

void append_page_rules(std::string& out, const std::vector<std::reference_wrapper<const model::FileResult>>& results) {
    std::size_t number = 0;
    for (const model::FileResult& result : results) {
        const std::string page = "plik-" + std::to_string(++number);
        out += "@media print{#" + page + "{page:" + page + "}}";
        out += LINE_END;
        out += "@page " + page + "{@top-left{content:" + css_string(page_header(result)) +
               ";font-size:9px;color:#53667c}}";
        out += LINE_END;
        // A browser lays out the whole table of a file with many findings before it shows or
        // prints anything (minutes for tens of thousands); such a section is laid out once it
        // comes into view, its height guessed until then.
        if (result.issues_total() > LAID_OUT_WHEN_SEEN) {
            out += "#" + page + "{content-visibility:auto;contain-intrinsic-size:auto " +
                   std::to_string(result.issues_total() * 60) + "px}";
            out += LINE_END;
        }
    }
}

void append_print_choice(std::string& out) {
    out += "<p class=\"print-choice\"><label><input type=\"checkbox\" id=\"drukuj-szczegoly\" checked> Drukuj "
           "szczegóły techniczne i wiersze XML</label> <span class=\"muted small\">(odznacz przed wydrukiem kopii "
           "dla klienta)</span></p>";
}

void append_print_groups(std::string& out, const model::FileResult& result, const std::function<void()>& emit) {
    if (result.issues_total() == 0) return;
    out += "<div class=\"print-groups\">";
    for (const CodeGroup& group : code_groups(result)) {
        append_group(out, result, group, emit);
        emit();
    }
    out += "</div>";
}

}  // namespace veltrona::outputs
