/*
 * Builds the report section of one check that looked at several files together.
 * append_cross_file_section writes the title and status, then the files as a series table or a
 * plain list, then the counts, the findings and, if the result carries one, the comparison of an
 * original with its correction. Findings are written by append_issue_row, shared with the
 * single-file sections, so the table head here must keep the three columns that function fills.
 */
#include "outputs/report_cross_file.h"

#include "outputs/html_escape.h"
#include "outputs/report_comparison.h"
#include "outputs/report_format.h"
#include "outputs/report_sections.h"

namespace veltrona::outputs {

namespace {

// The files of a series: period, purpose, creation time and whether the series used the file.
void _append_series_files(std::string& out, const model::SeriesFacts& series) {
    out += "<table><thead><tr><th>Plik</th><th>Okres</th><th>Cel złożenia</th><th>Data wytworzenia</th>"
           "<th>W serii</th></tr></thead><tbody>";
    for (const auto& member : series.members) {
        out += "<tr><td class=\"file-path\">";
        append_escaped(out, member.file);
        out += "</td><td>";
        append_escaped(out, member.period_from + " – " + member.period_to);
        out += "</td><td>";
        // Only the value "2" gets an explanation; another purpose is shown as it stands in the
        // member.
        append_escaped(out, member.purpose == "2" ? "2 (korekta)" : member.purpose);
        out += "</td><td>";
        append_escaped(out, member.created);
        out += member.used ? "</td><td>użyty</td></tr>" : "</td><td>pominięty: starsza wersja tego okresu</td></tr>";
    }
    out += "</tbody></table><p>";
    out += series.covers_whole_year ? "Okresy plików obejmują cały rok podatkowy bez przerw."
                                    : "Okresy plików nie obejmują całego roku podatkowego.";
    out += "</p>";
}

}  // namespace

void append_cross_file_section(std::string& out, const model::CrossFileResult& result, const std::string& id) {
    const std::string status = model::status_text(result.status());
    out += "<section id=\"";
    append_escaped(out, id);
    out += "\" class=\"card\">";
    // The link target is the id that append_overview gives its section; the two must change
    // together.
    out += "<a class=\"back\" href=\"#zestawienie\">Powrót do zestawienia</a><h2>";
    append_escaped(out, result.title);
    out += " <span class=\"pill ";
    out += pill_class(status);
    out += "\">";
    append_escaped(out, status);
    // The status pill and the heading are still open at this point, so both branches have to close
    // them before writing their own content.
    if (result.series) {
        out += "</span></h2>";
        _append_series_files(out, *result.series);
    } else {
        out += "</span></h2><p><strong>Porównane pliki:</strong></p><ul>";
        for (const auto& file : result.files) {
            out += "<li class=\"file-path\">";
            append_escaped(out, file);
            out += "</li>";
        }
        out += "</ul>";
    }
    out += "<p><strong>Błędy:</strong> " + std::to_string(result.errors()) +
           " | <strong>Ostrzeżenia:</strong> " + std::to_string(result.warnings()) + "</p>";
    if (result.issues.empty()) {
        out += "<p>Nie wykryto nieprawidłowości w porównaniu plików.</p>";
    } else {
        out += "<table><thead><tr><th>Poziom / kod</th><th>Miejsce</th><th>Opis</th></tr></thead><tbody>";
        // No excerpt is passed, so these rows never show lines of a file.
        for (const auto& issue : result.issues) append_issue_row(out, issue);
        out += "</tbody></table>";
    }
    if (result.comparison) append_comparison(out, *result.comparison);
    out += "</section>";
}

}  // namespace veltrona::outputs
