/*
 * Builds the terminal's text for a file's result and for a finding, and cleans outside texts.
 * Names and messages pass through platform::printable_form before they join a line.
 */
#include "validator/report_lines.h"

#include "platform/text.h"
#include "platform/utf8_path.h"

#include <filesystem>

namespace veltrona::validator {

std::string file_line(const model::FileResult& result) {
    std::string status = model::status_text(result.status());
    // Padding counts characters, not bytes: "BŁĄD" takes four places.
    std::size_t width = platform::code_point_count(status);
    // "BŁĄD" gets nine blanks to fill 13 places; a longer status is kept whole and only shifts the
    // rest.
    if (width < 13) status.append(13 - width, ' ');
    // "None" means there is no schema verdict, as opposed to a failed one.
    const char* outcome = !result.xsd_valid ? "None" : (*result.xsd_valid ? "True" : "False");
    const std::string name = platform::utf8_of(platform::path_of_utf8(result.filename).filename());
    return status + " " + platform::printable_form(name) +
           "  |  XSD=" + outcome + "  bledy=" + std::to_string(result.errors()) +
           " ostrzezenia=" + std::to_string(result.warnings());
}

std::string finding_line(const model::Issue& issue) {
    std::string line = issue.line ? std::to_string(*issue.line) : "?";
    return "    [" + model::level_text(issue.level) + "] linia " + line + ": " + platform::printable_form(issue.message);
}

std::string terminal_text(std::string_view text) {
    std::string shown;
    // Splits at line feeds and puts them back, so "a\n" keeps its final one and an empty text
    // still makes one pass.
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        shown += platform::printable_form(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return shown;
        shown += '\n';
        start = end + 1;
    }
}

}  // namespace veltrona::validator
