/*
 * Builds the HTML report piece by piece: each function appends markup to the caller's string and
 * keeps no state of its own. append_document_start opens body and main, append_overview lists the
 * files, a file's section runs from append_section_start to append_section_end, and
 * append_document_end closes the page. Several pieces leave a table or section open for a later
 * one to close, so the calls must come in that order; nothing here checks it. Texts from the
 * results are escaped on the way in, while fixed markup and numbers are added as they are.
 */
#include "outputs/report_sections.h"

#include "model/constants.h"
#include "outputs/html_escape.h"
#include "outputs/report_format.h"
#include "outputs/report_style.h"

#include <initializer_list>

namespace veltrona::outputs {
namespace {

// Plain digits without grouping, so the result needs no escaping.
void append_number(std::string& out, std::int64_t number) { out += std::to_string(number); }

// An element holding one escaped data text: <tag attributes>text</tag>.
void append_element(std::string& out, std::string_view open_tag, std::string_view text, std::string_view close_tag) {
    // Only `text` is escaped; both tags are copied as given and must be fixed markup. `open_tag`
    // may hold several tags or a label, and an empty `close_tag` leaves the element open for the
    // next piece.
    out += open_tag;
    append_escaped(out, text);
    out += close_tag;
}

// Leaves tbody open, so the caller must later close both tbody and table. Column names go in
// unescaped and are meant to be literals.
void append_head_row(std::string& out, std::initializer_list<std::string_view> columns) {
    out += "<table><thead><tr>";
    for (std::string_view column : columns) {
        out += "<th>";
        out += column;
        out += "</th>";
    }
    out += "</tr></thead><tbody>";
}

// The status text serves twice: pill_class turns it into a CSS class and the reader sees it, so
// rewording a status also changes what the class is looked up by.
void append_pill(std::string& out, const std::string& status) {
    out += "<span class=\"pill ";
    out += pill_class(status);
    out += "\">";
    append_escaped(out, status);
    out += "</span>";
}

// A row of cells holding the given keys of `row`.
void append_cells(std::string& out, std::initializer_list<std::string_view> cells) {
    out += "<tr>";
    // Cells are escaped here, so callers hand over plain text.
    for (std::string_view cell : cells) append_element(out, "<td>", cell, "</td>");
    out += "</tr>";
}

// A table without a header row: the key in a header cell, the value in a data cell.
void append_key_value_table(std::string& out, const model::Json& map, bool blank_for_underscore) {
    out += "<table>";
    for (auto it = map.begin(); it != map.end(); ++it) {
        std::string key = it.key();
        if (blank_for_underscore) {
            // A key such as suma_wn is shown as "suma wn". Replacing single bytes cannot damage
            // UTF-8, since the underscore byte never occurs inside a multi-byte character.
            for (char& c : key) c = c == '_' ? ' ' : c;
        }
        // The two calls share one table row: the first opens it, the second closes it.
        append_element(out, "<tr><th>", key, "</th>");
        append_element(out, "<td>", display_value(*it), "</td></tr>");
    }
    out += "</table>";
}

void append_control_sums(std::string& out, const std::vector<model::ControlSum>& sums) {
    out += "<h3>Kontrole sum</h3>";
    append_head_row(out, {"Pole", "W XML", "Wyliczono", "Zgodność"});
    // The declared and computed texts are printed, not compared; the verdict comes ready in
    // `matches`.
    for (const model::ControlSum& sum : sums) {
        append_element(out, "<tr><td>", sum.field, "</td>");
        append_element(out, "<td>", sum.declared, "</td>");
        append_element(out, "<td>", sum.computed, "</td>");
        out += sum.matches ? "<td>TAK</td></tr>" : "<td>NIE</td></tr>";
    }
    out += "</tbody></table>";
}

}  // namespace

void append_document_start(std::string& out, std::string_view generated_at, std::string_view page_rules) {
    for (std::string_view line : {"<!DOCTYPE html><html lang=\"pl\"><head>", "<meta charset=\"UTF-8\">",
                                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">",
                                  "<title>Raport JPK_KR_PD</title>", "<style>"}) {
        out += line;
        out += LINE_END;
    }
    out += report_stylesheet();
    // These rules come after the built-in ones in the same style element, so they win where
    // specificity is equal. They are inserted unescaped and must be CSS.
    out += page_rules;
    out += "</style>";
    out += LINE_END;
    out += "</head><body><main>";
    append_element(out, "<h1>Raport weryfikacji JPK_KR_PD ", model::APP_VERSION, "</h1>");
    out += "<p class=\"muted small\">Wygenerowano: ";
    append_escaped(out, generated_at);
    append_element(out, " | Schemat: ", model::SCHEMA_VERSION, "</p>");
    out += "<p class=\"muted\">Raport obejmuje wszystkie pliki z jednej analizy. Każdy plik ma osobny wynik, wykaz "
           "nieprawidłowości i uzgodnienia. Wynik nie zastępuje weryfikacji merytorycznej ksiąg ani rozliczeń "
           "podatkowych.</p>";
}

void append_overview(std::string& out, const std::vector<std::reference_wrapper<const model::FileResult>>& results) {
    // The totals stand above the table, so they need a pass of their own before the rows. `failed`
    // counts files by status while `errors` counts findings: two files with status error holding 3
    // and 4 errors give 2 and 7.
    std::int64_t failed = 0, errors = 0, warnings = 0;
    for (const model::FileResult& result : results) {
        failed += result.status() == model::Status::error ? 1 : 0;
        errors += result.errors();
        warnings += result.warnings();
    }
    out += "<section id=\"zestawienie\" class=\"overview\"><h2>Zestawienie plików</h2><p>Sprawdzono plików: <strong>";
    append_number(out, static_cast<std::int64_t>(results.size()));
    out += "</strong>; plików z błędami: <strong>";
    append_number(out, failed);
    out += "</strong>; łącznie błędów: <strong>";
    append_number(out, errors);
    out += "</strong>; ostrzeżeń: <strong>";
    append_number(out, warnings);
    out += "</strong>.</p>";
    append_head_row(out, {"Nr", "Plik XML", "Wynik", "XSD", "Błędy", "Ostrzeżenia", "Uzgodnienia"});
    std::size_t number = 0;
    for (const model::FileResult& result : results) {
        // Numbers start at 1 and form the link target, so row 1 points to plik-1.
        // append_section_start must get the same number for the same file, or the link leads
        // elsewhere.
        std::string n = std::to_string(++number);
        out += "<tr><td>" + n + "</td><td><a href=\"#plik-" + n + "\">";
        append_escaped(out, base_name(result.filename));
        append_element(out, "</a><div class=\"file-path\">", result.filename, "</div></td><td>");
        append_pill(out, model::status_text(result.status()));
        append_element(out, "</td><td>", overview_xsd_word(result.xsd_valid), "</td><td>");
        append_number(out, result.errors());
        out += "</td><td>";
        append_number(out, result.warnings());
        out += "</td><td>";
        append_number(out, result.reconciliation_total());
        out += "</td></tr>";
    }
    out += "</tbody></table></section>";
}

// Opens the section that append_section_end closes. The id built from `number` is the target of
// the links in the overview, and the back link needs the id that append_overview sets.
void append_section_start(std::string& out, const model::FileResult& result, std::size_t number) {
    std::string n = std::to_string(number);
    out += "<section id=\"plik-" + n + "\" class=\"card\">";
    out += "<a class=\"back\" href=\"#zestawienie\">Powrót do zestawienia</a>";
    out += "<h2>" + n + ". ";
    append_escaped(out, base_name(result.filename));
    out += " ";
    append_pill(out, model::status_text(result.status()));
    out += "</h2>";
    append_element(out, "<p class=\"file-path\">", result.filename, "</p>");
    append_element(out, "<p><strong>XSD:</strong> ", section_xsd_word(result.xsd_valid),
                   " | <strong>Błędy:</strong> ");
    append_number(out, result.errors());
    out += " | <strong>Ostrzeżenia:</strong> ";
    append_number(out, result.warnings());
    out += " | <strong>Rozbieżności uzgodnień:</strong> ";
    append_number(out, result.reconciliation_total());
    out += " | <strong>Rozmiar:</strong> " + group_thousands(result.size_bytes) + " B</p>";
    // One paragraph grows by up to three parts, hence the empty closing tags and the single end of
    // paragraph after them. The hashes appear only when the schema file is known.
    if (!result.schema_file.empty()) {
        append_element(out, "<p class=\"file-path\">Schemat XSD: ", result.schema_file, "");
        if (!result.schema_sha256.empty()) append_element(out, " | SHA-256: ", result.schema_sha256, "");
        if (!result.schema_set_sha256.empty())
            append_element(out, " | SHA-256 zestawu: ", result.schema_set_sha256, "");
        out += "</p>";
    }
    if (result.header) {
        out += "<h3>Informacje z pliku</h3>";
        // Header keys keep their spelling, underscores included, unlike those of the accounting
        // figures below.
        append_key_value_table(out, model::header_to_json(*result.header), false);
    }
    // The figures are held in a local so that the emptiness test and the table use the same
    // object; without figures the heading is left out too.
    if (const model::Json figures = result.accounting_json(); !figures.empty()) {
        out += "<h3>Audyt księgowy - dane kontrolne</h3>";
        append_key_value_table(out, figures, true);
    }
    if (!result.control_sums.empty()) append_control_sums(out, result.control_sums);
}

void append_reconciliation_start(std::string& out, const model::FileResult& result) {
    // The total stands before the rows, which arrive one by one afterwards, so it must already be
    // final in `result` when this is called.
    out += "<h3>Uzgodnienia ZOiS - ";
    append_number(out, result.reconciliation_total());
    out += " pozycji</h3>";
    append_head_row(out, {"Konto", "Test", "Pole", "W XML", "Wyliczono", "Różnica", "Wiersz"});
}

void append_reconciliation_row(std::string& out, const model::ReconciliationRow& row) {
    // A row without a line number gets an empty last cell, which keeps seven cells under the seven
    // headings. The temporary strings live until the call ends, so the views to them are valid
    // only inside append_cells.
    append_cells(out, {row.account, row.test, row.field, row.in_file, row.computed, row.difference,
                       row.line ? std::to_string(*row.line) : std::string()});
}

void append_reconciliation_end(std::string& out) { out += "</tbody></table>"; }

void append_tax_summary(std::string& out, const model::FileResult& result) {
    // Heading, table and closing tags are all written here, so an empty summary leaves no trace
    // and the caller needs no check.
    if (result.tax_summary.empty()) return;
    out += "<h3>Znaczniki PD i RPD - zestawienie orientacyjne</h3><p class=\"muted small\">Różnice oznaczeń PD/RPD "
           "nie przesądzają o błędzie podatkowym.</p>";
    append_head_row(out, {"PD", "RPD", "Liczba kont", "Obroty netto", "RPD XML", "Porównanie", "Różnica"});
    for (const model::TaxSummaryRow& row : result.tax_summary) {
        append_cells(out, {row.mark, row.rpd_field, std::to_string(row.accounts), row.net_turnover, row.rpd,
                           row.comparison, row.difference});
    }
    out += "</tbody></table>";
}

void append_issues_heading(std::string& out, const model::FileResult& result) {
    out += "<h3>Nieprawidłowości - ";
    // issues_total is used rather than the size of `issues`, because that list may hold only a
    // part of the findings.
    append_number(out, result.issues_total());
    out += " pozycji</h3>";
}

void append_issues_start(std::string& out, const model::FileResult& result) {
    // append_section_end tests the same condition to close this table. The two must stay alike, or
    // the table is left open or closed without having been opened.
    if (result.issues_total() != 0) {
        append_head_row(out, {"Poziom / kod", "Miejsce", "Opis"});
    } else {
        out += "<p>Nie wykryto nieprawidłowości w wykonanych kontrolach.</p>";
    }
}

std::string excerpt_title(const model::Excerpt& excerpt) {
    const long first = excerpt.lines.front().number;
    const long last = excerpt.lines.back().number;
    return "Fragment pliku (" +
           (first == last ? "wiersz " + std::to_string(first)
                          : "wiersze " + std::to_string(first) + "–" + std::to_string(last)) +
           ")";
}

void append_excerpt_lines(std::string& out, const model::Excerpt& excerpt, const model::Issue& issue) {
    for (const auto& line : excerpt.lines) {
        // A finding without a line number marks nothing, though its excerpt is still printed.
        const bool own = issue.line && line.number == *issue.line;
        // No line break is written between the spans; the stylesheet shows them as blocks, and a
        // break inside the pre element would add blank lines.
        out += own ? "<span class=\"line hit\">" : "<span class=\"line\">";
        out += "<span class=\"ln\">" + std::to_string(line.number) + "</span>";
        if (line.piece.cut_before) out += "…";
        const std::string_view text = line.piece.text;
        // The value is looked for on the finding's own line only, so the same text on a
        // neighbouring line is not highlighted.
        const auto value = own && issue.field_value ? model::value_in_line(text, *issue.field_value) : std::nullopt;
        if (value) {
            // The pair holds start and end offsets in the raw text, the end exclusive: 7 and 12
            // highlight five bytes from offset 7. The text is cut first and escaped afterwards,
            // because escaping lengthens it and would shift the offsets.
            append_escaped(out, text.substr(0, value->first));
            append_element(out, "<mark>", text.substr(value->first, value->second - value->first), "</mark>");
            append_escaped(out, text.substr(value->second));
        } else {
            append_escaped(out, text);
        }
        if (line.piece.cut_after) out += "…";
        out += "</span>";
    }
}

namespace {

// The lines as in an editor: numbers, the finding's own line marked, its value highlighted,
// "…" where a long line goes on.
void append_excerpt(std::string& out, const model::Excerpt& excerpt, const model::Issue& issue) {
    // The title consists of fixed words and line numbers, so it goes in unescaped.
    out += "<details><summary>" + excerpt_title(excerpt) + "</summary><pre class=\"excerpt\">";
    append_excerpt_lines(out, excerpt, issue);
    out += "</pre></details>";
}

}  // namespace

void append_issue_row(std::string& out, const model::Issue& issue, const model::Excerpt* excerpt) {
    // Fills the three columns set up by append_issues_start: level with category and code, place,
    // description. The row relies on that table being open.
    append_element(out, "<tr><td>", model::level_text(issue.level), "<div class=\"muted small\">");
    append_escaped(out, issue.category);
    append_element(out, " | ", issue.code, "</div></td><td>");
    append_escaped(out, finding_place(issue));
    if (issue.line) {
        out += "<div class=\"muted small\">Wiersz: " + std::to_string(*issue.line);
        // A column is shown only together with its line; alone it would point nowhere.
        if (issue.column) out += ", kolumna: " + std::to_string(*issue.column);
        out += "</div>";
    }
    append_element(out, "</td><td class=\"issue-description\">", issue.message, "");
    if (issue.field_value) append_element(out, "<div><strong>Wartość w XML:</strong> ", *issue.field_value, "</div>");
    if (!issue.account_number.empty()) {
        append_element(out, "<div>Konto: ", issue.account_number, "");
        // The account name depends on the number: without a number neither is written.
        if (!issue.account_name.empty()) append_element(out, " - ", issue.account_name, "");
        out += "</div>";
    }
    if (!issue.technical.empty()) {
        append_element(out, "<details><summary>Oryginalny komunikat techniczny</summary><pre class=\"technical\">",
                       issue.technical, "</pre></details>");
    }
    // An empty excerpt is skipped as well as a null one, because excerpt_title reads the first and
    // last line.
    if (excerpt != nullptr && !excerpt->lines.empty()) append_excerpt(out, *excerpt, issue);
    out += "</td></tr>";
}

void append_section_end(std::string& out, const model::FileResult& result) {
    if (result.issues_total() != 0) out += "</tbody></table>";
    // With 500 findings in `issues` out of 1200 in total, the note says 500 z 1200.
    if (result.issue_overflow != 0) {
        out += "<p class=\"muted small\">W oknie programu pokazano ";
        append_number(out, static_cast<std::int64_t>(result.issues.size()));
        out += " z ";
        append_number(out, result.issues_total());
        out += " komunikatów. Ten raport zawiera wszystkie.</p>";
    }
    // The limit in the sentence comes from the model's constant, so the note follows when the
    // constant changes.
    if (result.findings_without_excerpt != 0) {
        out += "<p class=\"muted small\">Fragmenty pliku dołączono do pierwszych ";
        append_number(out, static_cast<std::int64_t>(model::MAX_EXCERPT_PLACES));
        out += " miejsc z nieprawidłowościami; pozostałe komunikaty (";
        append_number(out, result.findings_without_excerpt);
        out += ") ich nie mają.</p>";
    }
    out += "</section>";
}

void append_document_end(std::string& out) { out += "</main></body></html>"; }

}  // namespace veltrona::outputs
