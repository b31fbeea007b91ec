/*
 * Appends one HTML section to the report: status pill, compared files, error and warning counts,
 * then a table of issues or a sentence saying there are none. Title, status and file names go
 * through append_escaped, since they may hold characters that HTML would read as markup.
 */
#include "pipeline/report_cross_file.h"

#include "pipeline/html_escape.h"
#include "pipeline/report_format.h"
#include "pipeline/report_sections.h"

namespace veltrona::core {

// The section's id is fixed, so a second call on the same report would repeat it.
void append_cross_file_section(std::string& out, const CrossFileResult& result) {
    const std::string status = status_text(result.status());
    out += "<section id=\"porownanie-plikow\" class=\"card\">";
    out += "<a class=\"back\" href=\"#zestawienie\">Powrót do zestawienia</a><h2>";
    append_escaped(out, result.title);
    out += " <span class=\"pill ";
    out += pill_class(status);
    out += "\">";
    append_escaped(out, status);
    out += "</span></h2><p><strong>Porównane pliki:</strong></p><ul>";
    for (const auto& file : result.files) {
        out += "<li class=\"file-path\">";
        append_escaped(out, file);
        out += "</li>";
    }
    out += "</ul><p><strong>Błędy:</strong> " + std::to_string(result.errors()) +
           " | <strong>Ostrzeżenia:</strong> " + std::to_string(result.warnings()) + "</p>";
    // This branch closes the section itself, because the return skips the closing tags at the end.
    if (result.issues.empty()) {
        out += "<p>Nie wykryto nieprawidłowości w porównaniu plików.</p></section>";
        return;
    }
    out += "<table><thead><tr><th>Poziom / kod</th><th>Miejsce</th><th>Opis</th></tr></thead><tbody>";
    for (const auto& issue : result.issues) append_issue_row(out, issue);
    out += "</tbody></table></section>";
}

}  // namespace veltrona::core
