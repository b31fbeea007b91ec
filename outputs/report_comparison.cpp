/*
 * Turns the comparison of an original file with its correction into HTML at the end of the
 * caller's string. append_comparison leads: it writes the facts of both files, then either stops
 * after one paragraph or goes on to counts, totals and lists of differences. The helpers append to
 * the same string, so the order of calls is the order on the page. Texts from the compared files
 * are escaped through append_escaped, while labels and headings go out raw and must be literals
 * that are already valid HTML.
 */
#include "outputs/report_comparison.h"

#include "outputs/html_escape.h"
#include "outputs/report_format.h"
#include "platform/decimal.h"
#include "platform/polish_amount.h"

namespace veltrona::outputs {
namespace {

// A value of a field whose change has a difference is an amount or a count: written the Polish way.
std::string shown_value(const std::optional<std::string>& value, bool numeric) {
    // A missing value becomes a dash, which keeps it apart from a text that is present but empty.
    if (!value) return "—";
    if (!numeric) return *value;
    // A text that does not parse as a decimal is shown as it stands, so a malformed amount still
    // reaches the reader.
    const auto amount = platform::Decimal::parse(*value);
    return amount ? platform::polish_amount(*amount) : *value;
}

// Takes plain text; a caller must not escape it beforehand, or it would be escaped twice.
void append_cell(std::string& out, const std::string& text) {
    out += "<td>";
    append_escaped(out, text);
    out += "</td>";
}

// One header cell and five data cells, to match the six column heads written in append_comparison.
// A cell added here needs a column there.
void append_file_facts(std::string& out, const char* label, const model::ComparedFile& file) {
    out += "<tr><th>";
    out += label;
    out += "</th><td class=\"file-path\">";
    append_escaped(out, file.path);
    out += "</td>";
    append_cell(out, file.nip);
    append_cell(out, file.period_from + " – " + file.period_to);
    append_cell(out, file.purpose);
    append_cell(out, file.created);
    out += "</tr>";
}

void append_totals(std::string& out, const char* heading, const std::vector<model::FieldChange>& fields) {
    // With no fields the heading is left out too, not just the table.
    if (fields.empty()) return;
    out += "<h3>";
    out += heading;
    out += "</h3><table><thead><tr><th>Pole</th><th>Plik pierwotny</th><th>Korekta</th><th>Różnica</th></tr></thead><tbody>";
    for (const auto& field : fields) {
        out += "<tr>";
        append_cell(out, field.field);
        // The presence of a difference decides the format of both values: with one they are
        // written as amounts, without one as the original text.
        append_cell(out, shown_value(field.old_value, field.delta.has_value()));
        append_cell(out, shown_value(field.new_value, field.delta.has_value()));
        // Tests whether a difference exists, not whether it is zero, so a zero one is still
        // written as a number. Without one, a word tells whether the texts differ; this table may
        // thus hold unchanged fields.
        append_cell(out, field.delta ? model::polish_delta(*field.delta) : field.differs() ? "zmienione" : "bez zmian");
        out += "</tr>";
    }
    out += "</tbody></table>";
}

void append_counts_row(std::string& out, const char* label, const model::DifferenceList& list) {
    out += "<tr><th>";
    out += label;
    out += "</th>";
    // This order must stay that of the heads "Dodane", "Usunięte", "Zmienione" in
    // append_comparison.
    for (auto change : {model::Change::added, model::Change::removed, model::Change::changed})
        append_cell(out, std::to_string(list.count(change)));
    out += "</tr>";
}

// Writes one row per changed field. The kind of change and the key stand only in the first row of
// a difference, so the rows below it belong to the same item.
void append_list(std::string& out, const char* heading, const char* key_label, const model::DifferenceList& list) {
    if (list.total() == 0) return;
    out += "<h3>";
    out += heading;
    out += " (" + std::to_string(list.total()) + ")</h3>";
    // The total may exceed the number of differences kept for display. With 500 found and 200
    // kept, the heading says 500 and this note says 200 of 500.
    if (list.total() > static_cast<std::int64_t>(list.shown().size()))
        out += "<p>Pokazano pierwsze " + std::to_string(list.shown().size()) + " z " + std::to_string(list.total()) +
               "; wszystkie są w wyniku JSON.</p>";
    out += "<table><thead><tr><th>Zmiana</th><th>";
    out += key_label;
    out += "</th><th>Pole</th><th>Plik pierwotny</th><th>Korekta</th><th>Różnica</th></tr></thead><tbody>";
    for (const model::Difference& difference : list.shown()) {
        std::string key = difference.key;
        // Tells repeated keys apart: the first occurrence keeps the bare key, the second gets "(2.
        // wystąpienie)".
        if (difference.occurrence > 1) key += " (" + std::to_string(difference.occurrence) + ". wystąpienie)";
        // Blanks the first two cells after the first field row, and after the loop still being
        // true means that no field row was written.
        bool first = true;
        for (const model::FieldChange& field : difference.fields) {
            out += "<tr>";
            append_cell(out, first ? model::change_text(difference.change) : "");
            append_cell(out, first ? key : "");
            first = false;
            append_cell(out, field.posting ? "zapis na koncie " + std::to_string(*field.posting) + ": " + field.field
                                           : field.field);
            append_cell(out, shown_value(field.old_value, field.delta.has_value()));
            append_cell(out, shown_value(field.new_value, field.delta.has_value()));
            // Without a difference the cell stays empty here, where append_totals would write a
            // word.
            append_cell(out, field.delta ? model::polish_delta(*field.delta) : "");
            out += "</tr>";
        }
        // A difference without field changes still gets its row: two filled cells and one spanning
        // the other four of the six columns.
        if (first) {
            out += "<tr>";
            append_cell(out, model::change_text(difference.change));
            append_cell(out, key);
            out += "<td colspan=\"4\"></td></tr>";
        }
    }
    out += "</tbody></table>";
}

}  // namespace

void append_comparison(std::string& out, const model::Comparison& comparison) {
    out += "<table><thead><tr><th></th><th>Plik</th><th>NIP</th><th>Okres</th><th>Cel złożenia</th>"
           "<th>Data wytworzenia</th></tr></thead><tbody>";
    append_file_facts(out, "Plik pierwotny", comparison.original);
    append_file_facts(out, "Korekta", comparison.correction);
    out += "</tbody></table>";
    // Must come before the test for no differences, so that a pair that was not compared is never
    // reported as identical.
    if (!comparison.compared) {
        out += "<p>Różnic nie ustalono: pliki muszą dotyczyć tego samego podatnika, roku i okresu, a oba muszą być "
               "poprawnymi dokumentami XML.</p>";
        return;
    }
    if (comparison.without_differences()) {
        out += "<p><strong>Korekta nie różni się od pliku pierwotnego:</strong> konta, zapisy w dzienniku, kontrahenci, "
               "sumy kontrolne i pola RPD są takie same.</p>";
        return;
    }
    out += "<h3>Podsumowanie</h3><table><thead><tr><th></th><th>Dodane</th><th>Usunięte</th><th>Zmienione</th></tr>"
           "</thead><tbody>";
    // The three counts are written even when zero, whereas append_list below leaves out an empty
    // list altogether.
    append_counts_row(out, "Konta", comparison.accounts);
    append_counts_row(out, "Zapisy w dzienniku", comparison.entries);
    append_counts_row(out, "Kontrahenci", comparison.contractors);
    out += "</tbody></table>";
    append_totals(out, "Pola RPD", comparison.rpd);
    append_totals(out, "Sumy kontrolne (Ctrl)", comparison.control);
    append_list(out, "Konta", "Konto", comparison.accounts);
    append_list(out, "Zapisy w dzienniku", "Dziennik / numer", comparison.entries);
    append_list(out, "Kontrahenci", "Kontrahent", comparison.contractors);
}

}  // namespace veltrona::outputs
