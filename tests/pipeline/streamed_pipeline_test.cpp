// The streamed reading of a file and the whole-tree reading must give the same result for
// every document: the same findings in the same order with every field, the same flags,
// header data, counters, audit data, tax summary and reconciliation rows. Each document of
// the table runs through both, with the Ministry's official schema and without a schema.
#include "pipeline/pipeline.h"
#include "schema_setup/schema.h"
#include "support/files.h"
#include "support/whole_tree_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace veltrona::pipeline {
namespace {

using testing::replace_once;
using testing::validate_file_whole_tree;

// The edits look for this address as plain text, so it has to match the sample's own declaration
// character for character; empty_root and the entry with its own prefix write it into new text
// instead.
const std::string NAMESPACE = "http://jpk.mf.gov.pl/wzor/2024/09/04/09041/";
// Needed because xsd_attribute_on_multiline_root matches the root's whole opening tag, both
// declarations with the line break and the indent between them.
const std::string ETD_NAMESPACE = "http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/01/05/eD/DefinicjeTypy/";

// ---------------------------------------------------------------------------------------------
// Text edits of the valid sample.

std::string sample() { return testing::valid_sample(); }

// Replaces the last occurrence of `from` (which must occur) with `to`.
std::string replace_last(std::string text, const std::string& from, const std::string& to) {
    // Searching from the end lets an edit reach the last journal entry or a closing tag near the
    // end of the file without knowing its number. A text that is not there throws, so a changed
    // sample cannot quietly turn an edit into a plain copy.
    const auto at = text.rfind(from);
    if (at == std::string::npos) throw std::runtime_error("fixture text not found: " + from);
    return text.replace(at, from.size(), to);
}

// The search goes on behind the text just put in, so a replacement may hold `from` itself: "\n" to
// "\r\n" ends after one pass. With an empty `to` it goes on at the same place and also removes
// neighbouring matches. `from` must not be empty, since an empty text is found at every position.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The same document with the root's namespace as the default namespace instead of tns:.
std::string unprefixed(const std::string& text) {
    // Only tag names and the one declaration change; etd: names keep their prefix. "<tns:" does
    // not match inside "</tns:", so closing tags need a replacement of their own. Edits written
    // with tns: must run before this call, because afterwards their search text is gone.
    return replace_all(replace_all(replace_all(text, "</tns:", "</"), "<tns:", "<"), "xmlns:tns=", "xmlns=");
}

// UTF-16LE with a byte-order mark, from UTF-8 text of the Basic Multilingual Plane.
std::string utf16_little(const std::string& utf8) {
    // The mark U+FEFF, low byte first, tells the reader the byte order.
    std::string out = "\xFF\xFE";
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length of the sequence: below 0xC0 one byte, below 0xE0 two,
        // otherwise three. A four-byte sequence would be taken for three, hence the limit to the
        // Basic Multilingual Plane.
        const std::size_t length = lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        unsigned code = length == 3 ? lead & 0x0F : length == 2 ? lead & 0x1F : lead;
        // Each following byte adds its low six bits. For "ą", bytes C4 85, the lead gives 0x04,
        // then 0x04 << 6 | 0x05 is 0x105, written out as 05 01.
        for (std::size_t k = 1; k < length; ++k) code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += static_cast<char>(code & 0xFF);
        out += static_cast<char>(code >> 8);
        i += length;
    }
    return out;
}

// A half-open range of byte offsets: `end` is the first byte after the element, so end - begin is
// its length.
struct Span {
    std::size_t begin;
    std::size_t end;
};

// The element <tns:`name`> enclosing the first occurrence of `marker` (or the first such
// element when the marker is empty), from the start of its line to after its closing line.
Span element_span(const std::string& text, const std::string& name, const std::string& marker = "") {
    // The closing bracket is part of the search, which keeps ZOiS apart from ZOiS7. It also means
    // that an element whose opening tag has attributes, such as the root, is not found.
    const std::string open = "<tns:" + name + ">";
    const std::string close = "</tns:" + name + ">";
    std::size_t opening = text.find(open);
    if (!marker.empty()) {
        const auto at = text.find(marker);
        if (at == std::string::npos) throw std::runtime_error("fixture text not found: " + marker);
        // Goes back from the marker to the nearest opening tag, so the marker must lie inside the
        // wanted element. "<tns:D_1>4</tns:D_1>" with the name Dziennik gives the entry numbered
        // 4, not the first one.
        opening = text.rfind(open, at);
    }
    if (opening == std::string::npos) throw std::runtime_error("fixture element not found: " + name);
    // With no line break before the tag, rfind gives npos, and npos + 1 wraps round to 0, the
    // start of the text.
    const std::size_t begin = text.rfind('\n', opening) + 1;
    // Takes the first closing tag of that name, so an element holding another of the same name
    // would be cut at the inner one's end. The fixtures that nest entries therefore cut the entry
    // out before they nest it.
    std::size_t end = text.find(close, opening);
    if (end == std::string::npos) throw std::runtime_error("fixture element not closed: " + name);
    end += close.size();
    // Taking the line break too means that a removed element leaves no blank line, and an inserted
    // one brings its own line end. Where something else follows on the same line, the range stops
    // right behind the closing tag.
    if (end < text.size() && text[end] == '\n') ++end;
    return {begin, end};
}

// Copies the element with its indent and line end and leaves the text as it was, so the piece can
// be put in elsewhere as whole lines.
std::string element_text(const std::string& text, const std::string& name, const std::string& marker = "") {
    const Span span = element_span(text, name, marker);
    return text.substr(span.begin, span.end - span.begin);
}

// Works on its own copy of the text. Called with the same arguments as element_text it removes
// exactly the piece that the other returns, which is what moving an element relies on.
std::string without_element(std::string text, const std::string& name, const std::string& marker = "") {
    const Span span = element_span(text, name, marker);
    return text.erase(span.begin, span.end - span.begin);
}

// Moves the element to the start of the line holding the first occurrence of `anchor`
// (searched after the element has been taken out).
std::string move_element(const std::string& text, const std::string& name, const std::string& marker,
                         const std::string& anchor) {
    // The block is copied before the removal, and both calls get the same text, name and marker,
    // so what is taken out is what goes back in.
    const std::string block = element_text(text, name, marker);
    std::string rest = without_element(text, name, marker);
    // An anchor inside the moved element cannot be matched here, because the element is already
    // gone.
    const auto at = rest.find(anchor);
    if (at == std::string::npos) throw std::runtime_error("fixture anchor not found: " + anchor);
    // The block goes in before the anchor's whole line, as a line break plus one, or offset 0 if
    // there is none. Where the anchor is a child's line, the block lands inside that child's
    // parent: an anchor of "<tns:D_1>2</tns:D_1>" puts it into entry 2, ahead of its number.
    return rest.insert(rest.rfind('\n', at) + 1, block);
}

// Inserts `piece` right after the first occurrence of `anchor`.
std::string after(const std::string& text, const std::string& anchor, const std::string& piece) {
    // The anchor is written back in front of the piece, so nothing of the document is lost. To
    // start on a new line, the anchor has to include its line break.
    return replace_once(text, anchor, anchor + piece);
}

// The same two lines end other entries as well; it stands for the first entry only because the
// edit that uses it takes the first occurrence.
const std::string FIRST_DZIENNIK_END = "    </tns:KontoZapis>\n  </tns:Dziennik>\n";
// The number of the sample's last entry. Fixtures that move or nest that entry find it by this
// text, so it has to change with the sample.
const std::string LAST_ENTRY_MARKER = "<tns:D_1>5</tns:D_1>";

// Counts line breaks, not lines: a last line without a break is not counted. For whole-line
// blocks, as element_text returns them, both numbers are the same.
long line_count(const std::string& text) { return static_cast<long>(std::count(text.begin(), text.end(), '\n')); }

// Writes a whole amount with the two decimals the sample uses, 12300 as "12300.00".
std::string amount(long whole) { return std::to_string(whole) + ".00"; }

// The valid sample with `count` more bank entries before Ctrl, numbered on from 6 in the
// journal of the sample's bank entries, each with its own document and posting numbers,
// and Ctrl summing them all. `edit` may change an entry; it gets the entry's number and
// the line its <Dziennik> opens on.
using EntryEdit = std::function<std::string(std::string entry, int number, long line)>;

// The new entries are copies of the sample's entry 4 with other numbers, set in directly before
// Ctrl. A count of 0 gives back the sample's own text, because the sums then come out as they
// were. An empty `edit` leaves the copies unchanged.
std::string with_entries(int count, const EntryEdit& edit) {
    const std::string text = sample();
    const std::string model = element_text(text, "Dziennik", "<tns:D_1>4</tns:D_1>");
    // The cut is at the start of Ctrl's line, so the head ends with a line break and the entries
    // can be joined on as whole lines.
    const std::size_t ctrl = element_span(text, "Ctrl").begin;
    std::string head = text.substr(0, ctrl);
    std::string tail = text.substr(ctrl);
    // As the head ends with a line break, its count of breaks plus one is the line on which the
    // first added entry opens.
    long line = line_count(head) + 1;
    std::string entries;
    for (int i = 0; i < count; ++i) {
        // The sample ends with entry 5, so the added ones run from 6 to 5 + count; 1000 entries
        // end at number 1005.
        const int number = 6 + i;
        const std::string id = std::to_string(number);
        std::string entry = replace_once(model, "<tns:D_1>4</tns:D_1>", "<tns:D_1>" + id + "</tns:D_1>");
        entry = replace_once(entry, "<tns:D_4>WB/2024/09</tns:D_4>", "<tns:D_4>WB/2024/09/" + id + "</tns:D_4>");
        // The posting numbers get the entry's number in front, 6-1 and 6-2 for entry 6, so that
        // copies of one entry do not repeat each other's numbers.
        entry = replace_once(entry, "<tns:Z_1>1</tns:Z_1>", "<tns:Z_1>" + id + "-1</tns:Z_1>");
        entry = replace_once(entry, "<tns:Z_1>2</tns:Z_1>", "<tns:Z_1>" + id + "-2</tns:Z_1>");
        // Must come before the line count is moved on, since the edit is told the line its own
        // entry opens on. A null function is skipped; thousand_entries_fatal_error_at_end passes
        // one.
        if (edit) entry = edit(std::move(entry), number, line);
        // Counted after the edit, because an edit may add or take away lines; otherwise every
        // later entry would be given a wrong opening line.
        line += line_count(entry);
        entries += entry;
    }
    // 36900 is the sample's own total and 12300 the amount of each copy: 1000 entries give
    // 12336900, written 12336900.00, with 1005 entries and 2013 postings. The sums are those of
    // the unedited copies, so an edit that changes an amount leaves Ctrl as it would be without
    // the edit.
    const long total = 36900 + 12300L * count;
    tail = replace_once(tail, "<tns:C_1>5</tns:C_1>", "<tns:C_1>" + std::to_string(5 + count) + "</tns:C_1>");
    tail = replace_once(tail, "<tns:C_2>36900.00</tns:C_2>", "<tns:C_2>" + amount(total) + "</tns:C_2>");
    tail = replace_once(tail, "<tns:C_3>13</tns:C_3>", "<tns:C_3>" + std::to_string(13 + 2 * count) + "</tns:C_3>");
    tail = replace_once(tail, "<tns:C_4>36900.00</tns:C_4>", "<tns:C_4>" + amount(total) + "</tns:C_4>");
    tail = replace_once(tail, "<tns:C_5>36900.00</tns:C_5>", "<tns:C_5>" + amount(total) + "</tns:C_5>");
    return head + entries + tail;
}

// 3,200 extra entries (about 80,000 lines) with schema, journal and balance errors in entries
// that open after line 70,000, so their lines need more than 16 bits.
std::string long_document_with_late_errors() {
    // Counts the edits really made. The lambda holds it by reference, which is fine because
    // with_entries calls the edit only while it runs.
    int placed = 0;
    std::string text = with_entries(3200, [&](std::string entry, int number, long line) {
        if (line <= 70'000) return entry;
        // Each kind of error comes once in 400 consecutive numbers, 50 apart. At about 25 lines an
        // entry, the 10,000 or so lines after the limit hold about 400 entries, just enough for
        // one of each kind.
        switch (number % 400) {
            case 0:  // a bad amount
                ++placed;
                // A comma in place of the decimal point, which xs:decimal does not allow.
                return replace_once(entry, "<tns:Z_4>12300.00</tns:Z_4>", "<tns:Z_4>12,50</tns:Z_4>");
            case 50:  // an element the schema does not know
                ++placed;
                return after(entry, "<tns:D_2>BANK</tns:D_2>", "<tns:Uwagi>x</tns:Uwagi>");
            case 100:  // a description too long (D_10 allows 512 characters)
                ++placed;
                return replace_once(entry, "<tns:D_10>Wpłata za FS/1/2024</tns:D_10>",
                                    "<tns:D_10>" + std::string(600, 'o') + "</tns:D_10>");
            case 150:  // a required element missing
                ++placed;
                // The line break goes with the element, so this entry is one line shorter and all
                // later lines move up by one.
                return replace_once(entry, "<tns:Z_2>Rozliczenie należności</tns:Z_2>\n", "");
            case 200:  // an unbalanced entry
                ++placed;
                // Only Z_7 changes, so 12300.00 on one posting stands against 12000.00 on the
                // other.
                return replace_once(entry, "<tns:Z_7>12300.00</tns:Z_7>", "<tns:Z_7>12000.00</tns:Z_7>");
            case 250:  // a number used before
                ++placed;
                // 6 is the number of the first added entry, far earlier in the document, so
                // finding the repeat takes a memory of the numbers across the whole journal.
                return replace_once(entry, "<tns:D_1>" + std::to_string(number) + "</tns:D_1>", "<tns:D_1>6</tns:D_1>");
            case 300:  // a posting to an account missing from the chart
                ++placed;
                return replace_once(entry, "<tns:Z_3>201</tns:Z_3>", "<tns:Z_3>209</tns:Z_3>");
            default:
                return entry;
        }
    });
    if (placed < 7) throw std::runtime_error("the long document has too few late errors");
    // The last entry is number 3205, and 3205 % 400 is 5, so the switch left it alone and this is
    // its only error.
    return replace_last(text, "<tns:D_11>12300.00</tns:D_11>", "<tns:D_11>-</tns:D_11>");  // in the last entry
}

// ---------------------------------------------------------------------------------------------
// The table of documents.

struct Document {
    // Serves as the gtest parameter name and as the file's name on disk, so it must be unique and
    // consist of letters, digits and underscores only.
    std::string name;
    // A recipe instead of the text itself: the long documents are built only when their own test
    // runs, and not held in memory together with all the others.
    std::function<std::string()> text;
};

// Names the document in gtest's messages instead of its bytes.
void PrintTo(const Document& document, std::ostream* out) { *out << document.name; }

// The path is captured by value, because the function is called long after this one has returned.
Document file(const std::string& name, const std::string& relative) {
    return {name, [relative] { return testing::read_text(testing::source_path(relative)); }};
}

// For documents that differ from the sample in a single replacement. Both texts are captured by
// value, as the lambda outlives the arguments.
Document edit(const std::string& name, const std::string& from, const std::string& to) {
    return {name, [from, to] { return replace_once(sample(), from, to); }};
}

// Adding a row here is enough to run a document through all the comparisons. If its parts come in
// an order that needs a second reading, its name must also go into expected_readings.
std::vector<Document> documents() {
    // The entity stands for the word that doctype_with_entity_use takes out of PelnaNazwa, so the
    // expanded name reads the same as in the sample.
    const std::string doctype_decl =
        "<!DOCTYPE tns:JPK [\n<!ELEMENT tns:JPK ANY>\n<!ENTITY firma \"Drukarnia\">\n]>\n";
    // The first "?>" with a line break is the end of the XML declaration. A DOCTYPE has to stand
    // between that and the root element.
    const std::string after_declaration = "?>\n";
    return {
        // Files of the project.
        file("example_valid", "examples/przyklad_poprawny.xml"),
        file("example_with_errors", "examples/przyklad_z_bledami.xml"),
        file("data_valid_minimal", "tests/data/xml/valid_minimal.xml"),
        file("data_valid_tns", "tests/data/xml/valid_tns.xml"),
        file("data_valid_etd", "tests/data/xml/valid_etd.xml"),
        {"valid_default_namespace", [] { return unprefixed(sample()); }},

        // Schema errors of many kinds and places.
        edit("xsd_bad_amount_in_posting", "<tns:Z_4>12300.00</tns:Z_4>", "<tns:Z_4>12,50</tns:Z_4>"),
        edit("xsd_account_name_too_long", "<tns:S_2>Rachunki bankowe</tns:S_2>",
             "<tns:S_2>" + std::string(300, 'r') + "</tns:S_2>"),
        edit("xsd_unexpected_element_in_dziennik", "<tns:D_2>SPRZ</tns:D_2>",
             "<tns:D_2>SPRZ</tns:D_2><tns:Uwagi>pilne</tns:Uwagi>"),
        {"xsd_missing_required_child", [] { return replace_once(sample(), "    <tns:D_2>ZAK</tns:D_2>\n", ""); }},
        {"xsd_missing_posting_account", [] { return replace_once(sample(), "      <tns:Z_3>402</tns:Z_3>\n", ""); }},
        {"xsd_missing_header_field", [] { return replace_once(sample(), "    <tns:KodUrzedu>1228</tns:KodUrzedu>\n", ""); }},
        edit("xsd_attribute_on_naglowek", "<tns:Naglowek>", "<tns:Naglowek wersja=\"2\">"),
        edit("xsd_attribute_on_root", "<tns:JPK xmlns:tns=", "<tns:JPK wersja=\"2\" xmlns:tns="),
        edit("xsd_wrong_enumeration", "<tns:CelZlozenia>1</tns:CelZlozenia>", "<tns:CelZlozenia>3</tns:CelZlozenia>"),
        edit("xsd_bad_attribute_value", "kodSystemowy=\"JPK_KR_PD (1)\"", "kodSystemowy=\"JPK_KR (1)\""),
        edit("wrong_root_namespace", NAMESPACE, "urn:inny"),
        {"wrong_root_namespace_default",
         [] { return replace_once(unprefixed(sample()), "xmlns=\"" + NAMESPACE + "\"", "xmlns=\"urn:inny\""); }},
        {"wrong_root_name",
         [] { return replace_once(replace_once(sample(), "<tns:JPK ", "<tns:Plik "), "</tns:JPK>", "</tns:Plik>"); }},
        {"wrong_root_name_default_namespace",
         [] { return replace_once(replace_once(unprefixed(sample()), "<JPK ", "<JPK_KR "), "</JPK>", "</JPK_KR>"); }},
        {"root_without_namespace",
         [] { return replace_once(unprefixed(sample()), " xmlns=\"" + NAMESPACE + "\"", ""); }},
        edit("xsd_error_in_first_dziennik", "<tns:D_6>2024-03-04</tns:D_6>", "<tns:D_6>2024-13-04</tns:D_6>"),
        {"xsd_error_in_last_dziennik",
         [] { return replace_last(sample(), "<tns:D_11>3690.00</tns:D_11>", "<tns:D_11>3 690</tns:D_11>"); }},
        edit("xsd_error_in_first_zois_record", "<tns:S_4>50000.00</tns:S_4>", "<tns:S_4>5e4</tns:S_4>"),
        {"xsd_error_in_last_zois_record",
         [] { return replace_last(sample(), "<tns:S_12_1>BPAI</tns:S_12_1>", "<tns:S_12_1>ZLE</tns:S_12_1>"); }},
        edit("xsd_error_in_ctrl", "<tns:C_3>13</tns:C_3>", "<tns:C_3>-13</tns:C_3>"),
        edit("xsd_error_in_rpd", "<tns:K_8>2090.00</tns:K_8>", "<tns:K_8>dużo</tns:K_8>"),
        {"xsd_errors_in_every_section",
         [] {
             // One error in each part, from top to bottom: a header code of two digits, a tax
             // number of nine, a country code with a digit, an amount with three decimals, an
             // empty amount, a word for a number, and an exponent. The order of the findings
             // across parts is compared too.
             std::string text = replace_once(sample(), "<tns:KodUrzedu>1228</tns:KodUrzedu>",
                                             "<tns:KodUrzedu>12</tns:KodUrzedu>");
             text = replace_once(text, "<etd:NIP>6772314807</etd:NIP>", "<etd:NIP>677231480</etd:NIP>");
             text = replace_once(text, "<tns:T_2>PL</tns:T_2>", "<tns:T_2>XX1</tns:T_2>");
             text = replace_once(text, "<tns:S_10>50000.00</tns:S_10>", "<tns:S_10>50000.001</tns:S_10>");
             text = replace_once(text, "<tns:Z_4>4920.00</tns:Z_4>", "<tns:Z_4></tns:Z_4>");
             text = replace_once(text, "<tns:C_1>5</tns:C_1>", "<tns:C_1>pięć</tns:C_1>");
             return replace_once(text, "<tns:K_1>14000.00</tns:K_1>", "<tns:K_1>1e3</tns:K_1>");
         }},

        // Business, audit and extra findings.
        edit("unbalanced_entry", "<tns:Z_7>12300.00</tns:Z_7>", "<tns:Z_7>12000.00</tns:Z_7>"),
        edit("posting_to_account_not_in_chart", "<tns:Z_3>402</tns:Z_3>", "<tns:Z_3>409</tns:Z_3>"),
        edit("duplicate_account", "<tns:S_1>130-02</tns:S_1>", "<tns:S_1>130-01</tns:S_1>"),
        edit("contractor_with_bad_nip", "<tns:T_3>9512047831</tns:T_3>", "<tns:T_3>9512047832</tns:T_3>"),
        edit("entry_with_unknown_contractor", "<tns:D_3>K002</tns:D_3>", "<tns:D_3>K999</tns:D_3>"),
        edit("repeated_entry_number", "<tns:D_1>2</tns:D_1>", "<tns:D_1>1</tns:D_1>"),
        edit("entry_date_outside_period", "<tns:D_8>2024-06-13</tns:D_8>", "<tns:D_8>2023-12-30</tns:D_8>"),
        edit("booking_date_after_period", "<tns:D_8>2024-10-31</tns:D_8>", "<tns:D_8>2025-01-02</tns:D_8>"),
        {"wrong_control_sums",
         [] {
             // C_2, C_4 and C_5 hold the same amount in the sample, so the tags must be part of
             // the search for each edit to reach its own field. The differences run from 0.01 to
             // the whole sum.
             std::string text = replace_once(sample(), "<tns:C_1>5</tns:C_1>", "<tns:C_1>6</tns:C_1>");
             text = replace_once(text, "<tns:C_2>36900.00</tns:C_2>", "<tns:C_2>36900.01</tns:C_2>");
             text = replace_once(text, "<tns:C_3>13</tns:C_3>", "<tns:C_3>12</tns:C_3>");
             text = replace_once(text, "<tns:C_4>36900.00</tns:C_4>", "<tns:C_4>100.00</tns:C_4>");
             return replace_once(text, "<tns:C_5>36900.00</tns:C_5>", "<tns:C_5>0.00</tns:C_5>");
         }},
        edit("wrong_closing_balance", "<tns:S_10>59610.00</tns:S_10>", "<tns:S_10>59611.00</tns:S_10>"),
        {"many_reconciliation_rows",
         [] {
             std::string accounts;
             // Makes 420 accounts, 300-0 to 300-419, each with 100.00 in S_4 and 0.00 in every
             // other amount, so that the reconciliation gets many rows to compare in order.
             for (int i = 0; i < 420; ++i) {
                 const std::string code = "300-" + std::to_string(i);
                 accounts += "    <tns:ZOiS7>\n      <tns:S_1>" + code + "</tns:S_1>\n      <tns:S_2>Konto " + code +
                             "</tns:S_2>\n      <tns:S_3>" + code + "</tns:S_3>\n"
                             "      <tns:S_4>100.00</tns:S_4>\n      <tns:S_5>0.00</tns:S_5>\n"
                             "      <tns:S_6>0.00</tns:S_6>\n      <tns:S_7>0.00</tns:S_7>\n"
                             "      <tns:S_8>0.00</tns:S_8>\n      <tns:S_9>0.00</tns:S_9>\n"
                             "      <tns:S_10>0.00</tns:S_10>\n      <tns:S_11>0.00</tns:S_11>\n"
                             "      <tns:S_12_1>BABII3a_D12</tns:S_12_1>\n    </tns:ZOiS7>\n";
             }
             // Goes in front of the closing ZOiS line, behind the sample's own accounts. The
             // bracket in the search text keeps it from matching a closing ZOiS7.
             return replace_once(sample(), "  </tns:ZOiS>\n", accounts + "  </tns:ZOiS>\n");
         }},

        // Parts in an unusual order.
        {"kontrahent_after_first_dziennik",
         [] { return move_element(sample(), "Kontrahent", "<tns:T_1>K003</tns:T_1>", "<tns:D_1>2</tns:D_1>"); }},
        {"zois_after_first_dziennik",
         [] { return move_element(sample(), "ZOiS", "", "<tns:D_1>2</tns:D_1>"); }},
        {"naglowek_after_podmiot1", [] { return move_element(sample(), "Naglowek", "", "<tns:Kontrahent>"); }},
        {"naglowek_after_first_dziennik",
         [] { return move_element(sample(), "Naglowek", "", "<tns:D_1>2</tns:D_1>"); }},
        {"naglowek_last", [] { return move_element(sample(), "Naglowek", "", "</tns:JPK>"); }},
        {"naglowek_last_twice_with_bad_period",
         [] {
             // The period is changed before the header is copied, so both headers at the end carry
             // the same end date, which lies before journal dates such as 2024-03-04.
             const std::string bad = replace_once(sample(), "<tns:DataDo>2024-12-31</tns:DataDo>",
                                                  "<tns:DataDo>2023-12-31</tns:DataDo>");
             const std::string header = element_text(bad, "Naglowek", "");
             // The original header is moved to the end first, then the copy goes in before the
             // closing root tag. The document thus ends with two headers and has none at the
             // start.
             return replace_once(move_element(bad, "Naglowek", "", "</tns:JPK>"), "</tns:JPK>", header + "</tns:JPK>");
         }},
        {"root_named_like_a_journal_entry",
         [] {
             // The root now has the name of a repeated record, so a reader that tells records by
             // name alone would take the whole document for one entry.
             return replace_once(replace_once(sample(), "<tns:JPK ", "<tns:Dziennik "), "</tns:JPK>", "</tns:Dziennik>");
         }},
        {"naglowek_missing", [] { return without_element(sample(), "Naglowek"); }},
        {"podmiot1_missing", [] { return without_element(sample(), "Podmiot1"); }},
        {"podmiot1_after_dziennik", [] { return move_element(sample(), "Podmiot1", "", "<tns:Ctrl>"); }},
        {"zois_missing", [] { return without_element(sample(), "ZOiS"); }},
        {"zois_split_in_two",
         [] {
             // Closes the ZOiS before account 201 and opens a second one there. No account is lost
             // or repeated; only the grouping changes.
             return replace_once(sample(), "    </tns:ZOiS7>\n    <tns:ZOiS7>\n      <tns:S_1>201</tns:S_1>",
                                 "    </tns:ZOiS7>\n  </tns:ZOiS>\n  <tns:ZOiS>\n    <tns:ZOiS7>\n"
                                 "      <tns:S_1>201</tns:S_1>");
         }},
        {"zois_twice",
         [] {
             const std::string text = sample();
             // The copy comes right behind the original, so every account of the chart occurs
             // twice, in the same order.
             return after(text, "  </tns:ZOiS>\n", element_text(text, "ZOiS"));
         }},
        {"ctrl_before_dziennik", [] { return move_element(sample(), "Ctrl", "", "<tns:Dziennik>"); }},
        {"ctrl_missing", [] { return without_element(sample(), "Ctrl"); }},
        {"ctrl_twice",
         [] {
             const std::string text = sample();
             return after(text, "  </tns:Ctrl>\n", element_text(text, "Ctrl"));
         }},
        {"rpd_missing", [] { return without_element(sample(), "RPD"); }},
        {"rpd_before_ctrl", [] { return move_element(sample(), "RPD", "", "<tns:Ctrl>"); }},
        {"dziennik_after_ctrl", [] { return move_element(sample(), "Dziennik", LAST_ENTRY_MARKER, "<tns:RPD>"); }},
        {"dziennik_after_rpd", [] { return move_element(sample(), "Dziennik", LAST_ENTRY_MARKER, "</tns:JPK>"); }},
        {"dziennik_nested_in_dziennik",
         [] {
             const std::string text = sample();
             const std::string last = element_text(text, "Dziennik", LAST_ENTRY_MARKER);
             // Without its last entry, the text has entry 4 directly before Ctrl. The Ctrl tag at
             // the end of the search text ties the match to that entry, as the two lines before it
             // also end other entries.
             return replace_once(without_element(text, "Dziennik", LAST_ENTRY_MARKER),
                                 "    </tns:KontoZapis>\n  </tns:Dziennik>\n  <tns:Ctrl>",
                                 "    </tns:KontoZapis>\n" + last + "  </tns:Dziennik>\n  <tns:Ctrl>");
         }},
        {"dziennik_nested_in_konto_zapis",
         [] {
             const std::string text = sample();
             const std::string last = element_text(text, "Dziennik", LAST_ENTRY_MARKER);
             // The entry is set into the first posting that has this amount, right after its Z_4,
             // so a whole journal entry sits inside a posting that is still open.
             return replace_once(without_element(text, "Dziennik", LAST_ENTRY_MARKER),
                                 "<tns:Z_4>12300.00</tns:Z_4>\n", "<tns:Z_4>12300.00</tns:Z_4>\n" + last);
         }},
        {"kontozapis_outside_dziennik",
         [] {
             const std::string text = sample();
             const std::string posting = element_text(text, "KontoZapis", "<tns:Z_2>Rozliczenie należności</tns:Z_2>");
             // The posting is copied and not moved, so the journal stays complete and the extra
             // one stands directly below the root.
             return after(text, "</tns:Podmiot1>\n", posting);
         }},
        {"no_dziennik",
         [] {
             // Each round takes out the first remaining entry, so the loop ends after as many
             // rounds as there are entries. Ctrl keeps its sums although the journal is gone.
             std::string text = sample();
             while (text.find("<tns:Dziennik>") != std::string::npos) text = without_element(text, "Dziennik");
             return text;
         }},
        {"empty_root", [] { return "<?xml version=\"1.0\"?>\n<tns:JPK xmlns:tns=\"" + NAMESPACE + "\"/>\n"; }},

        // XML problems.
        {"unclosed_tag_in_last_dziennik", [] { return replace_last(sample(), "</tns:Z_7>", ""); }},
        {"mismatched_tag_in_first_zois", [] { return replace_once(sample(), "</tns:S_2>", "</tns:S_3>"); }},
        {"garbage_after_root", [] { return sample() + "<tns:JPK/>\nkoniec\n"; }},
        {"text_after_root", [] { return sample() + "koniec"; }},
        {"truncated_in_rpd",
         [] {
             const std::string text = sample();
             // The text stops just before this tag, with the elements around it still open, so the
             // parser meets the end of the file where it expects a closing tag.
             return text.substr(0, text.find("<tns:K_5>"));
         }},
        {"empty_file", [] { return std::string(); }},
        {"not_xml", [] { return std::string("JPK;KR;PD\n1;2;3\n"); }},
        {"doctype_with_internal_subset",
         [=] { return replace_once(sample(), after_declaration, after_declaration + doctype_decl); }},
        {"doctype_with_entity_use",
         [=] {
             return replace_once(replace_once(sample(), after_declaration, after_declaration + doctype_decl),
                                 "<etd:PelnaNazwa>Drukarnia", "<etd:PelnaNazwa>&firma;");
         }},
        {"doctype_and_later_fatal_error",
         [=] {
             return replace_last(replace_once(sample(), after_declaration, after_declaration + doctype_decl),
                                 "</tns:Z_7>", "");
         }},
        {"comment_and_instruction_between_records",
         [] {
             // The three places are between two entries, between two accounts and between two
             // parts of the root, where a streamed reader passes from one record to the next.
             std::string text = after(sample(), FIRST_DZIENNIK_END, "  <!-- druga strona -->\n  <?druk strona=\"2\"?>\n");
             text = after(text, "    </tns:ZOiS7>\n", "    <!-- konta bankowe -->\n");
             return after(text, "  </tns:Naglowek>\n", "  <?app wersja=\"3\"?>\n");
         }},
        {"comment_inside_amount",
         [] { return replace_once(sample(), "<tns:Z_4>12300.00</tns:Z_4>", "<tns:Z_4>123<!-- x -->00.00</tns:Z_4>"); }},
        {"cdata_amount", [] { return replace_once(sample(), "<tns:Z_4>12300.00</tns:Z_4>", "<tns:Z_4><![CDATA[12300.00]]></tns:Z_4>"); }},
        {"cdata_bad_amount",
         [] { return replace_once(sample(), "<tns:Z_4>12300.00</tns:Z_4>", "<tns:Z_4><![CDATA[12,50]]></tns:Z_4>"); }},
        {"undeclared_entity_in_text",
         [] { return replace_once(sample(), "Druk katalogów wydawniczych", "Druk &foo; katalogów"); }},
        {"character_references",
         [] {
             // &#380; is "ż" and &#x105; is "ą", so the first words still read "Rachunek bieżący".
             // The escaped ampersand and brackets must come out as plain characters, not as
             // markup.
             std::string text = replace_once(sample(), "<tns:S_2>Rachunek bieżący</tns:S_2>",
                                             "<tns:S_2>Rachunek bie&#380;&#x105;cy &amp; &lt;pomocniczy&gt;</tns:S_2>");
             // &#50; is the digit 2, so the value is still 201 and must match the same account as
             // before.
             return replace_once(text, "<tns:Z_3>201</tns:Z_3>", "<tns:Z_3>&#50;01</tns:Z_3>");
         }},
        {"byte_order_mark", [] { return "\xEF\xBB\xBF" + sample(); }},
        {"crlf_line_ends", [] { return replace_all(sample(), "\n", "\r\n"); }},
        {"single_line_with_error",
         [] {
             return replace_all(replace_once(sample(), "<tns:Z_4>4920.00</tns:Z_4>", "<tns:Z_4>4920,00</tns:Z_4>"),
                                "\n", "");
         }},
        {"whitespace_around_values",
         [] {
             // XML Schema collapses white space around a decimal, so the amount stays valid. The
             // two added line breaks move every later line down by two.
             std::string text = replace_once(sample(), "<tns:Z_4>12300.00</tns:Z_4>", "<tns:Z_4>\n  12300.00\n</tns:Z_4>");
             return replace_once(text, "<tns:S_1>130</tns:S_1>", "<tns:S_1> 130 </tns:S_1>");
         }},

        {"findings_then_fatal_error_at_end",
         [] {
             std::string text = replace_once(sample(), "<tns:Z_4>12300.00</tns:Z_4>", "<tns:Z_4>12,50</tns:Z_4>");
             text = replace_once(text, "<tns:D_1>2</tns:D_1>", "<tns:D_1>1</tns:D_1>");
             // A second root element makes the document not well-formed, but only after the whole
             // sample has been read. Both readings must agree on what becomes of the findings made
             // before that point.
             return text + "<koniec/>";
         }},
        {"utf16_document",
         [] { return utf16_little(replace_once(sample(), "encoding=\"UTF-8\"", "encoding=\"UTF-16\"")); }},
        {"utf16_document_with_error",
         [] {
             // All replacements are done while the text is still UTF-8, since their search texts
             // are UTF-8 bytes; the conversion comes last.
             std::string text = replace_once(sample(), "encoding=\"UTF-8\"", "encoding=\"UTF-16\"");
             return utf16_little(replace_once(text, "<tns:S_2>Rachunki bankowe</tns:S_2>",
                                              "<tns:S_2>" + std::string(300, 'r') + "</tns:S_2>"));
         }},
        {"latin2_declared_over_utf8_bytes",
         [] { return replace_once(sample(), "encoding=\"UTF-8\"", "encoding=\"ISO-8859-2\""); }},
        {"no_xml_declaration",
         [] { return sample().substr(sample().find('\n') + 1); }},
        {"xsd_attribute_on_multiline_root",
         [] {
             // The opening tag now spreads over five lines, its "<" four lines above its ">". Both
             // readings must give the same line for a finding on the root.
             return replace_once(sample(), "<tns:JPK xmlns:tns=\"" + NAMESPACE + "\"\n         xmlns:etd=\"" +
                                     ETD_NAMESPACE + "\">",
                                 "<tns:JPK\n    xmlns:tns=\"" + NAMESPACE + "\"\n    xmlns:etd=\"" + ETD_NAMESPACE +
                                     "\"\n    wersja=\"2\"\n>");
         }},
        edit("self_closing_empty_field", "<tns:D_3>K003</tns:D_3>", "<tns:D_3/>"),
        edit("element_of_other_namespace_in_dziennik", "<tns:D_2>SPRZ</tns:D_2>",
             "<tns:D_2>SPRZ</tns:D_2><x:Uwagi xmlns:x=\"urn:inne\">pilne</x:Uwagi>"),
        {"dziennik_in_other_namespace",
         [] {
             // Only the Dziennik element itself changes its namespace; its children keep tns:. It
             // is an entry by its local name but not by its full name.
             std::string text = replace_once(sample(), "  <tns:Dziennik>\n    <tns:D_1>2</tns:D_1>",
                                             "  <Dziennik xmlns=\"urn:inny\">\n    <tns:D_1>2</tns:D_1>");
             // The first closing tag followed by the opening of entry 3 is the end of entry 2, so
             // the search text runs across both to close the right element.
             return replace_once(text, "  </tns:Dziennik>\n  <tns:Dziennik>\n    <tns:D_1>3",
                                 "  </Dziennik>\n  <tns:Dziennik>\n    <tns:D_1>3");
         }},
        {"dziennik_with_own_prefix",
         [] {
             const std::string text = sample();
             std::string entry = element_text(text, "Dziennik", "<tns:D_1>2</tns:D_1>");
             // The prefix is changed first, since only then is there a <p:Dziennik> to put the
             // declaration into. The entry means the same as before, as p: stands for the same
             // namespace as tns:.
             entry = replace_once(replace_all(entry, "tns:", "p:"), "<p:Dziennik>",
                                  "<p:Dziennik xmlns:p=\"" + NAMESPACE + "\">");
             const Span span = element_span(text, "Dziennik", "<tns:D_1>2</tns:D_1>");
             // The range is taken from the unchanged text with the same marker as the copied
             // entry, so the rewritten entry takes exactly the place of the original, though it is
             // longer.
             return text.substr(0, span.begin) + entry + text.substr(span.end);
         }},
        {"escaped_account_name_in_finding",
         [] {
             // The value decodes to Rachunek "VAT" & ł<, with characters that have to be escaped
             // again wherever a finding is written as XML or HTML.
             std::string text = replace_once(sample(), "<tns:S_2>Rachunek VAT</tns:S_2>",
                                             "<tns:S_2>Rachunek &quot;VAT&quot; &amp; &#x142;&lt;</tns:S_2>");
             return replace_once(text, "<tns:S_4>1000.00</tns:S_4>", "<tns:S_4>1000.0.0</tns:S_4>");
         }},

        // Beyond line 65,535, and many findings.
        {"long_document_prefixed", [] { return long_document_with_late_errors(); }},
        {"long_document_default_namespace", [] { return unprefixed(long_document_with_late_errors()); }},
        {"thousand_bad_amounts",
         [] {
             // The same error a thousand times over, so the findings have to agree in number and
             // order far beyond what a short document gives.
             return with_entries(1000, [](std::string entry, int, long) {
                 return replace_once(entry, "<tns:Z_4>12300.00</tns:Z_4>", "<tns:Z_4>12,50</tns:Z_4>");
             });
         }},
        {"thousand_unbalanced_entries_default_namespace",
         [] {
             // The amounts differ from entry to entry, from 12006.00 for number 6 to 13005.00 for
             // number 1005, so a finding given to the wrong entry shows. The prefixes are removed
             // last, as the edits search for tns:.
             return unprefixed(with_entries(1000, [](std::string entry, int number, long) {
                 return replace_once(entry, "<tns:Z_7>12300.00</tns:Z_7>",
                                     "<tns:Z_7>" + amount(12000 + number) + "</tns:Z_7>");
             }));
         }},
        {"thousand_bad_amounts_then_fatal_error",
         [] {
             // Without its ">" the closing tag runs into the next "<", which is a fatal error
             // after all the entries and their findings have gone by.
             return replace_last(with_entries(1000, [](std::string entry, int, long) {
                 return replace_once(entry, "<tns:Z_4>12300.00</tns:Z_4>", "<tns:Z_4>12,50</tns:Z_4>");
             }), "</tns:RPD>", "</tns:RPD");
         }},
        {"thousand_unbalanced_entries_naglowek_last",
         [] {
             // The header is moved after the entries have been added, so it stands behind all of
             // them and the period is not known while the journal goes by.
             return move_element(with_entries(1000, [](std::string entry, int number, long) {
                 return replace_once(entry, "<tns:Z_7>12300.00</tns:Z_7>",
                                     "<tns:Z_7>" + amount(12000 + number) + "</tns:Z_7>");
             }), "Naglowek", "", "</tns:JPK>");
         }},
        {"thousand_entries_fatal_error_at_end",
         [] { return replace_last(with_entries(1000, nullptr), "</tns:RPD>", "</tns:RPD"); }},
    };
}

// ---------------------------------------------------------------------------------------------
// Comparison of two results.

std::string shown(const model::Json& value) { return value.dump(-1, ' ', false, model::Json::error_handler_t::replace); }

// An absent finding is what a reader gives at its end, so a list that stops early is shown as
// "(none)" beside the finding the other one still has.
std::string shown(const std::optional<model::Issue>& issue) { return issue ? shown(model::issue_to_json(*issue)) : "(none)"; }

// Names of the fields in which two findings differ.
std::string differing_fields(const model::Issue& a, const model::Issue& b) {
    const model::Json left = model::issue_to_json(a);
    const model::Json right = model::issue_to_json(b);
    std::string names;
    for (const auto& [key, value] : left.items()) {
        // Goes by the keys of the first finding, so a key that only the second one has is not
        // named.
        if (!right.contains(key) || right.at(key) != value) names += (names.empty() ? "" : ", ") + key;
    }
    return names;
}

// Where two JSON values first differ: the first operation of the patch from one to the
// other with the value at its place in each, or both values whole when only their key
// order differs.
std::string first_json_difference(const model::Json& tree, const model::Json& streamed) {
    // The patch turns the whole-tree value into the streamed one. It is used only to find the
    // place of a difference; nothing is applied.
    const model::Json patch = model::Json::diff(tree, streamed);
    // Callers come here only with unequal values, so an empty patch leaves the order of keys as
    // the difference. Texts are cut at 3000 bytes to keep the message readable.
    if (patch.empty()) return "same content in another key order:\n  tree:     " + shown(tree).substr(0, 3000) +
                              "\n  streamed: " + shown(streamed).substr(0, 3000);
    const model::Json& first = patch.at(0);
    const std::string where = first.value("path", "");
    auto at = [&](const model::Json& value) -> std::string {
        // A place that one side lacks makes the lookup throw: a value only the streamed result has
        // is not in the tree's, and the other way round. That is an answer here and not an error.
        try {
            return shown(value.at(model::Json::json_pointer(where))).substr(0, 3000);
        } catch (const std::exception&) {
            return "(absent)";
        }
    };
    // An empty path stands for the whole value and is shown as "/". The number of operations tells
    // a single wrong field from a result that differs throughout.
    return "at " + (where.empty() ? std::string("/") : where) + " (" + std::to_string(patch.size()) +
           " patch operations)\n  tree:     " + at(tree) + "\n  streamed: " + at(streamed);
}

void expect_same_json(const char* what, const model::Json& tree, const model::Json& streamed) {
    if (tree == streamed) return;
    // Marks the test as failed without ending it, so the other parts of the result are still
    // compared.
    ADD_FAILURE() << what << " differ " << first_json_difference(tree, streamed);
}

void expect_same_issues(const model::FileResult& tree, const model::FileResult& streamed) {
    auto left = tree.iter_all_issues();
    auto right = streamed.iter_all_issues();
    for (long index = 0;; ++index) {
        // Both readers move on in every round, so `a` and `b` always have the same index. Only
        // when both end in the same round are the lists equally long.
        const std::optional<model::Issue> a = left.next();
        const std::optional<model::Issue> b = right.next();
        if (!a && !b) return;
        if (a && b && *a == *b) continue;
        ADD_FAILURE() << "findings differ first at index " << index
                      << (a && b ? " in " + differing_fields(*a, *b) : std::string(" (one list ends)"))
                      << "\n  tree:     " << shown(a) << "\n  streamed: " << shown(b);
        // Stops at the first difference, because one missing or extra finding shifts all the later
        // ones and each of them would be reported.
        return;
    }
}

// Two readers of rows, row by row; `show` writes a row out.
template <class Reader, class Show>
void expect_same_rows(const char* what, Reader left, Reader right, Show show) {
    // The readers are the function's own copies and are used up by the comparison. Equal rows go
    // on to the next round; a row against an ended reader falls through to the failure, like two
    // unequal rows.
    for (long index = 0;; ++index) {
        const auto a = left.next();
        const auto b = right.next();
        if (!a && !b) return;
        if (a && b && *a == *b) continue;
        ADD_FAILURE() << what << " differ first at index " << index << "\n  tree:     " << (a ? show(*a) : "(none)")
                      << "\n  streamed: " << (b ? show(*b) : "(none)");
        return;
    }
}

void expect_same_reconciliation(const model::FileResult& tree, const model::FileResult& streamed) {
    // Compares all the rows through the readers and not just a total, so two results with equally
    // many but different rows fail.
    expect_same_rows("reconciliation rows", tree.iter_all_reconciliation(), streamed.iter_all_reconciliation(),
                     [](const model::ReconciliationRow& row) { return shown(model::row_to_json(row)); });
}

void expect_same_chart(const model::FileResult& tree, const model::FileResult& streamed) {
    // The sizes are checked apart from the rows, so the message gives both counts even where the
    // rows stop at their first difference.
    EXPECT_EQ(tree.chart.size(), streamed.chart.size()) << "accounts in the chart table";
    expect_same_rows("chart rows", tree.chart.rows(), streamed.chart.rows(),
                     [](const model::ChartRow& row) { return model::chart_row_line(row); });
}

// Every check here lets the test go on, so one run shows all the parts that differ. The arguments
// are not interchangeable in the messages: the first result is labelled "tree", the second
// "streamed".
void expect_same_result(const model::FileResult& tree, const model::FileResult& streamed) {
    EXPECT_EQ(tree.xml_valid, streamed.xml_valid);
    EXPECT_EQ(tree.xsd_valid, streamed.xsd_valid);
    EXPECT_EQ(tree.status(), streamed.status());
    expect_same_issues(tree, streamed);
    EXPECT_EQ(tree.issues_total(), streamed.issues_total());
    EXPECT_EQ(tree.errors(), streamed.errors());
    EXPECT_EQ(tree.warnings(), streamed.warnings());
    // Separate from the total above: the readers go through all the findings, while this is the
    // number held in the result's own list, which must agree as well.
    EXPECT_EQ(tree.issues.size(), streamed.issues.size()) << "findings kept in memory";
    const model::Json tree_maps = tree.to_dict();
    const model::Json streamed_maps = streamed.to_dict();
    // Compared one part at a time, so that a failure names the part and gives a path within it.
    for (const char* part : {"metadata", "counters", "accounting", "tax_summary"})
        expect_same_json(part, tree_maps[part], streamed_maps[part]);
    expect_same_reconciliation(tree, streamed);
    EXPECT_EQ(tree.reconciliation_total(), streamed.reconciliation_total());
    expect_same_chart(tree, streamed);
    EXPECT_EQ(tree.filename, streamed.filename);
    EXPECT_EQ(tree.size_bytes, streamed.size_bytes);
    EXPECT_EQ(tree.schema_file, streamed.schema_file);
    EXPECT_EQ(tree.schema_sha256, streamed.schema_sha256);
}

const platform::CompiledSchema& official_schema_compiled() {
    // Compiled on the first call and then shared by all the documents of the run, so the schema is
    // not compiled again for each test.
    static const platform::CompiledSchema schema = schema_setup::compile_schema(testing::official_schema());
    return schema;
}

// One streamed reading for every document, except those whose parts come in an order the
// checks cannot follow in one pass: those are read again, in order.
int expected_readings(const std::string& document) {
    // The names must be spelled as in documents(). A name that is not in the set counts as one
    // reading, so renaming a document there without changing it here makes its test fail.
    static const std::set<std::string> out_of_order = {
        "zois_after_first_dziennik",         // an off-balance account after the first entry
        "naglowek_last",                     // the header after everything
        "naglowek_last_twice_with_bad_period",
        "thousand_unbalanced_entries_naglowek_last",
        "podmiot1_after_dziennik",           // the subject after the journal
        "root_named_like_a_journal_entry",   // the whole document below one record
    };
    return out_of_order.contains(document) ? 2 : 1;
}

class StreamedPipeline : public ::testing::TestWithParam<Document> {};

TEST_P(StreamedPipeline, GivesTheSameResultAsTheWholeTree) {
    const Document& document = GetParam();
    testing::TempFolder folder;
    // Written once; all the readings below go to this same file, so name, size and content cannot
    // be a reason for a difference.
    const auto path = folder.write(document.name + ".xml", document.text());
    const auto schema_path = testing::official_schema();
    const platform::CompiledSchema& schema = official_schema_compiled();
    {
        SCOPED_TRACE("with the official schema");
        // The whole-tree reading is the reference against which the streamed one is held.
        const model::FileResult tree = validate_file_whole_tree(path, schema_path, &schema);
        int readings = 0;
        const model::FileResult streamed = validate_file(path, schema_path, &schema, nullptr, &readings);
        expect_same_result(tree, streamed);
        // Checks the cost as well as the result: a needless second reading would give the same
        // findings and go unnoticed otherwise.
        EXPECT_EQ(readings, expected_readings(document.name));
    }
    {
        SCOPED_TRACE("with the official schema, read by the compiled validator and by libxml2's alone");
        // The shared schema is const and serves the other documents too, so the mark is changed on
        // a copy.
        platform::CompiledSchema libxml2_only = schema;
        libxml2_only.mark_official_set(false);
        const model::FileResult compiled = validate_file(path, schema_path, &schema);
        const model::FileResult judged_by_libxml2 = validate_file(path, schema_path, &libxml2_only);
        // The result judged by libxml2 alone goes in as the reference, so in a failure message
        // "tree" means libxml2 here and "streamed" means the compiled validator.
        expect_same_result(judged_by_libxml2, compiled);
    }
    {
        SCOPED_TRACE("without a schema");
        // Without a schema the checks have to cope with values no schema has turned away, such as
        // "12,50" for an amount.
        const model::FileResult tree = validate_file_whole_tree(path, std::nullopt);
        int readings = 0;
        const model::FileResult streamed = validate_file(path, std::nullopt, nullptr, nullptr, &readings);
        expect_same_result(tree, streamed);
        // The same number as with the schema, since it is the order of the parts that calls for a
        // second reading, not the findings.
        EXPECT_EQ(readings, expected_readings(document.name));
    }
}

// Each document becomes a test of its own, named after it, so one can be run alone with a gtest
// filter.
INSTANTIATE_TEST_SUITE_P(Documents, StreamedPipeline, ::testing::ValuesIn(documents()),
                         [](const ::testing::TestParamInfo<Document>& info) { return info.param.name; });

}  // namespace
}  // namespace veltrona::pipeline
