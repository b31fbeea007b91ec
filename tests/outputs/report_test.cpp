/*
 * Builds sample results by hand, has them written as an HTML report and checks the file that comes
 * out. Most tests go the same way: a FileResult is filled in, wrapped in a vector, written into a
 * TempFolder, and the text is then either searched as bytes or parsed by Dom and compared through
 * short summaries of its elements. Further tests look at where the report is placed, at what stays
 * on disk when writing fails or is cut off, and at memory use with a million findings. Those that
 * need a resource limit, another user, a kill or their own memory figures run the writer in a
 * child process. The last one opens a report in Chromium. Nodes taken from a Dom are raw pointers
 * into its document, so the Dom has to outlive them.
 */
#include "outputs/report.h"

#include "outputs/html_escape.h"
#include "outputs/report_format.h"
#include "platform/atomic_file.h"
#include "support/files.h"
#include "support/headless_chromium.h"
#include "support/hostile_inputs_table.h"
#include "support/process.h"
#include "support/raw_finding.h"

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace veltrona::outputs {
namespace {

namespace fs = std::filesystem;
using testing::in_child;
using testing::read_text;
using testing::TempFolder;
using testing::write_text;

// ---------------------------------------------------------------- reading the HTML back

// The report parsed by libxml2's HTML parser, to look at elements rather than at bytes.
class Dom {
public:
    // The size goes to libxml2 as an int, so the text must stay below 2 GiB; the very large
    // streaming report is counted from the file instead. Parser errors and warnings are silenced
    // and the parser may not touch the network. Markup that is merely odd gets repaired, so a tree
    // alone does not prove that the bytes were well formed, which is why some tests also search
    // the raw text.
    explicit Dom(const std::string& html)
        : doc_(htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                              HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET)) {
        // A constructor that throws never runs the destructor; nothing leaks, since there is no
        // document to free.
        if (doc_ == nullptr) throw std::runtime_error("HTML not readable");
    }
    // Frees the whole tree and with it every node that the helpers below handed out.
    ~Dom() { xmlFreeDoc(doc_); }
    // The document is freed once by its one owner; a copy would free it a second time.
    Dom(const Dom&) = delete;
    Dom& operator=(const Dom&) = delete;
    xmlNode* root() const { return xmlDocGetRootElement(doc_); }

private:
    htmlDocPtr doc_;
};

// libxml2 lower-cases HTML element names, so callers compare with lower-case names even where the
// data would have held "<C>".
std::string tag(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

// An attribute that is missing and one that is empty both come back as "". Tests that care about
// presence therefore compare with a non-empty value.
std::string attribute(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    // xmlGetProp returns a copy that belongs to the caller, so it is released after its text has
    // been taken over into the string.
    xmlFree(value);
    return text;
}

// Joins the text of the node and everything below it, with entities resolved and nothing put
// between the pieces. A cell with a link "ok.xml" followed by a div "/dane/ok.xml" reads
// "ok.xml/dane/ok.xml", and the expected values in the tests are written that way.
std::string text_of(const xmlNode* node) {
    xmlChar* value = xmlNodeGetContent(node);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

std::vector<xmlNode*> children(const xmlNode* node) {
    std::vector<xmlNode*> found;
    for (xmlNode* child = node->children; child; child = child->next) {
        // Text nodes and comments are skipped, so an index such as children(main)[4] counts
        // elements alone.
        if (child->type == XML_ELEMENT_NODE) found.push_back(child);
    }
    return found;
}

// Visits the tree depth first and adds a match before descending into it, which keeps the results
// in document order. The search goes on inside a match, so nested elements of the same name are
// found too.
void collect(xmlNode* node, const std::string& name, std::vector<xmlNode*>& found) {
    for (xmlNode* child : children(node)) {
        if (tag(child) == name) found.push_back(child);
        collect(child, name, found);
    }
}

// The starting node itself is never part of the result, even when its name matches.
std::vector<xmlNode*> descendants(xmlNode* node, const std::string& name) {
    std::vector<xmlNode*> found;
    collect(node, name, found);
    return found;
}

// Returns the first match in document order below the node, or nullptr. The node's own id is not
// looked at. Since a missing id reads as "", an empty id would match the first element without
// one.
xmlNode* by_id(xmlNode* node, const std::string& id) {
    for (xmlNode* child : children(node)) {
        if (attribute(child, "id") == id) return child;
        if (xmlNode* inner = by_id(child, id)) return inner;
    }
    return nullptr;
}

// "tag#id.class|text": the text only for headings, paragraphs and links.
std::string summary(const xmlNode* node) {
    std::string name = tag(node);
    std::string line = name;
    if (auto id = attribute(node, "id"); !id.empty()) line += "#" + id;
    if (auto classes = attribute(node, "class"); !classes.empty()) line += "." + classes;
    // Containers such as section, div and table are left without their text; otherwise one line
    // would repeat the content of a whole card. The title element is not in the set either, so its
    // summary is plain "title" and its text is checked separately.
    static const std::set<std::string> with_text = {"h1", "h2", "h3", "p", "a"};
    if (with_text.count(name)) line += "|" + text_of(node);
    return line;
}

// Describes one level of the tree, so a test can compare the order, ids, classes and texts of a
// section's parts in a single list.
std::vector<std::string> summaries(const xmlNode* node) {
    std::vector<std::string> lines;
    for (xmlNode* child : children(node)) lines.push_back(summary(child));
    return lines;
}

// Cell texts of every row of a table, header rows included.
std::vector<std::vector<std::string>> table_rows(xmlNode* table) {
    std::vector<std::vector<std::string>> rows;
    // Rows are searched at any depth because they may sit inside thead or tbody. Both th and td
    // count as cells, so row 0 is the header in tables that have one and the data starts at row 1.
    for (xmlNode* row : descendants(table, "tr")) {
        std::vector<std::string> cells;
        for (xmlNode* cell : children(row)) cells.push_back(text_of(cell));
        rows.push_back(cells);
    }
    return rows;
}

// Looks at direct children alone. For a file's card this keeps tables nested in other elements out
// of the list, so tables[0] to tables[5] stay tied to the card's own blocks.
std::vector<xmlNode*> children_named(const xmlNode* node, const std::string& name) {
    std::vector<xmlNode*> found;
    for (xmlNode* child : children(node)) {
        if (tag(child) == name) found.push_back(child);
    }
    return found;
}

xmlNode* main_element(const Dom& dom) {
    auto mains = descendants(dom.root(), "main");
    // A second main element, or none, would make positions inside it meaningless, so the test
    // stops with an exception instead of picking one.
    if (mains.size() != 1) throw std::runtime_error("expected one main element");
    return mains[0];
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // Each search continues behind the previous match, so matches do not overlap: "aa" is counted
    // twice in "aaaa". The part must not be empty, because the position would then never advance.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // The directory iterator gives no fixed order; sorting makes the list comparable. Hidden names
    // are included, so a leftover temporary file with a name would show up in every test that
    // compares the folder's entries.
    std::sort(names.begin(), names.end());
    return names;
}

// ---------------------------------------------------------------- results built by hand

model::FileResult full_result() {
    // The fullest sample: it fills each optional block of a card, and its 500 reconciliations and
    // 450 findings are meant to reach beyond what is held or shown elsewhere. Many expected texts
    // depend on these exact numbers.
    model::FileResult result("/dane/ksiegi/plik_pelny.xml", "/schematy/JPK_KR_PD.xsd");
    result.size_bytes = 1234567;
    result.xml_valid = true;
    result.xsd_valid = true;
    result.schema_sha256 = std::string(64, 'a');
    // Fields not named here stay out of the file information table, which is expected to have
    // exactly these five rows. The period has a start and no end, so the printed page header for
    // this file reads "01.01.2024 – (brak)".
    result.header = model::HeaderData{.DataOd = "2024-01-01",
                               .NIP = "5260250274",
                               .KodFormularza = "JPK_KR_PD",
                               .wersjaSchemy = "1-0",
                               .Liczba_dziennikow = 12};
    result.audit = model::AuditFigures{.pomiete_obroty = 2, .pelny_rok_obrotowy = true, .rok_podatkowy_zgodny_z_okresem = false};
    result.extra_figures = model::ExtraCheckFigures{.written = true, .sprawdzone_dzienniki = 4};
    // The match flag is given rather than worked out here. C_1 is marked as matching though "10"
    // and "10.00" differ as text, and C_2 has an empty value from the file, so the table must
    // print the stored flag and keep the empty cell.
    result.control_sums = {{"C_1", "10", "10.00", true}, {"C_2", "", "5", false}, {"C_3", "1", "2", false}};
    // Row i carries line i + 10, so K1 is expected with 11 and K500 with 510. Row 2 is the
    // exception with an empty field name and no line at all, to show that both cells remain in the
    // row but are blank.
    for (int i = 1; i <= 500; ++i) {
        result.add_reconciliation({.account = "K" + std::to_string(i),
                                   .test = "BO + obroty narastajaco",
                                   .field = i != 2 ? "S_10-S_11" : "",
                                   .in_file = "100.00",
                                   .computed = "90.5",
                                   .difference = "9.50",
                                   .line = i == 2 ? std::nullopt : std::optional<long>(i + 10)});
    }
    result.tax_summary.push_back({.mark = "PD1",
                                  .rpd_field = "K_1",
                                  .accounts = 3,
                                  .net_turnover = "1500.00",
                                  .rpd = "1500.00",
                                  .comparison = "ORIENTACYJNE",
                                  .difference = "0.00"});
    // The fields left out here (rpd_field, rpd and difference) must come out as empty cells, so
    // that the later columns do not shift to the left.
    result.tax_summary.push_back(
        {.mark = "PD2", .accounts = 1, .net_turnover = "niepelne", .comparison = "NIE POROWNANO"});
    // 450 findings exceed the 400 that the report says were shown in the program window, so the
    // closing note "pokazano 400 z 450" must appear for this file.
    for (int i = 1; i <= 450; ++i) {
        testing::add_raw_finding(result, model::LEVEL_WARNING, "KONTRAHENT", "KOD_" + std::to_string(i),
                                 "komunikat " + std::to_string(i), {.line = i});
    }
    return result;
}

// Neither a schema path nor a value for xsd_valid is set. The card then says that XSD was not
// checked, leaves out the schema line, and shows a size of 0 B.
model::FileResult without_xsd_result() {
    model::FileResult result("/dane/bez_xsd.xml");
    result.xml_valid = true;
    return result;
}

// There is a schema but no hash, so the schema line must end after the path. The size of 1000 is
// the smallest that gets a thousands separator, "1,000".
model::FileResult failing_result() {
    model::FileResult result("/dane/zly.xml", "/schematy/inny.xsd");
    result.size_bytes = 1000;
    result.xml_valid = true;
    result.xsd_valid = false;
    testing::add_raw_finding(result, model::LEVEL_ERROR, "XSD", "NIEZGODNE_Z_XSD", "blad 1");
    testing::add_raw_finding(result, model::LEVEL_ERROR, "XSD", "NIEZGODNE_Z_XSD", "blad 2");
    return result;
}

// No findings and a valid schema give the outcome OK. The size of 999 is the largest that is
// written without a separator, the counterpart of 1000 in failing_result.
model::FileResult clean_result() {
    model::FileResult result("/dane/ok.xml", "/schematy/inny.xsd");
    result.schema_sha256 = "abc";
    result.size_bytes = 999;
    result.xml_valid = true;
    result.xsd_valid = true;
    return result;
}

// The order decides the section ids: plik-1 has warnings, plik-2 was not checked against a schema,
// plik-3 has errors and plik-4 is OK. Tests index sections and pills by this order, and the
// expected totals are sums over these four.
std::vector<model::FileResult> four_results() {
    std::vector<model::FileResult> results;
    results.push_back(full_result());
    results.push_back(without_xsd_result());
    results.push_back(failing_result());
    results.push_back(clean_result());
    return results;
}

// Takes the result by value and moves it into the vector. A braced initializer list would have to
// copy it, together with all its findings.
std::vector<model::FileResult> one_result(model::FileResult result) {
    std::vector<model::FileResult> results;
    results.push_back(std::move(result));
    return results;
}

// A result whose report size grows with the count: 2000 findings give about 1 MB. Each finding
// differs in number, line and path, while its code stays the same.
model::FileResult with_issues(int count) {
    model::FileResult result("/dane/duzy.xml");
    result.xml_valid = true;
    for (int i = 1; i <= count; ++i) {
        testing::add_raw_finding(
            result, model::LEVEL_ERROR, "XSD", "NIEZGODNE_Z_XSD",
            "Element Dziennik nr " + std::to_string(i) + " ma niepoprawna wartosc pola KwotaOperacji.",
            {.line = i, .column = 7, .path = "/JPK/Dziennik[" + std::to_string(i) + "]", .field_value = "12,50"});
    }
    return result;
}

// Writes to a fixed name, so a second call with the same folder replaces the first report. The
// destination ends in .html and is therefore the file itself, not a folder to put it in.
std::string write_report(const std::vector<model::FileResult>& results, const TempFolder& folder) {
    auto paths = write_reports(results, folder.path() / "raport.html");
    return read_text(paths.at("html"));
}

// Precise to the minute, like the line in the report. A caller cannot know in which minute the
// report was written and has to accept the value from before as well as the one from after.
std::string utc_minute(std::time_t moment) {
    std::tm utc{};
    ::gmtime_r(&moment, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc);
    return text;
}

// ---------------------------------------------------------------- the document

TEST(ReportDocument, PartsFollowInOrderWithTheirHeadingsAndClasses) {
    TempFolder folder;
    auto results = four_results();
    // The clock may pass into the next minute while the report is written. Taking the time on both
    // sides gives the two texts accepted below.
    std::time_t before = std::time(nullptr);
    Dom dom(write_report(results, folder));
    std::time_t after = std::time(nullptr);

    xmlNode* html = dom.root();
    EXPECT_EQ(attribute(html, "lang"), "pl");
    auto top = children(html);
    // Exactly two children, head and body; an extra element at this level would shift the
    // positions used next.
    ASSERT_EQ(top.size(), 2u);
    auto head = children(top[0]);
    ASSERT_EQ(head.size(), 4u);
    EXPECT_EQ(attribute(head[0], "charset"), "UTF-8");
    EXPECT_EQ(attribute(head[1], "name"), "viewport");
    EXPECT_EQ(attribute(head[1], "content"), "width=device-width, initial-scale=1");
    EXPECT_EQ(summary(head[2]), "title");
    EXPECT_EQ(text_of(head[2]), "Raport JPK_KR_PD");
    EXPECT_EQ(tag(head[3]), "style");
    EXPECT_EQ(summaries(top[1]), std::vector<std::string>{"main"});

    xmlNode* main = main_element(dom);
    auto parts = summaries(main);
    ASSERT_EQ(parts.size(), 9u);
    // The one part that depends on the clock is checked alone and then replaced by a fixed text,
    // so that all nine parts can still be compared as one list.
    std::string generated = parts[1];
    EXPECT_TRUE(generated == "p.muted small|Wygenerowano: " + utc_minute(before) + " | Schemat: JPK_KR_PD(1), XSD v1-1" ||
                generated == "p.muted small|Wygenerowano: " + utc_minute(after) + " | Schemat: JPK_KR_PD(1), XSD v1-1")
        << generated;
    parts[1] = "(generated)";
    EXPECT_EQ(parts, (std::vector<std::string>{
                         "h1|Raport weryfikacji JPK_KR_PD 3.0.2",
                         "(generated)",
                         "p.muted|Raport obejmuje wszystkie pliki z jednej analizy. Każdy plik ma osobny wynik, wykaz "
                         "nieprawidłowości i uzgodnienia. Wynik nie zastępuje weryfikacji merytorycznej ksiąg ani "
                         "rozliczeń podatkowych.",
                         "section#podsumowanie.overview",
                         "section#zestawienie.overview",
                         "section#plik-1.card",
                         "section#plik-2.card",
                         "section#plik-3.card",
                         "section#plik-4.card",
                     }));

    // Positions follow the list above: 4 is the table of files and 5 to 8 are the cards of files 1
    // to 4.
    auto sections = children(main);
    // The totals come from the samples: both errors belong to failing_result and all 450 warnings
    // to full_result. The file that was not checked against a schema does not count as one with
    // errors.
    EXPECT_EQ(summaries(sections[4]),
              (std::vector<std::string>{
                  "h2|Zestawienie plików",
                  "p|Sprawdzono plików: 4; plików z błędami: 1; łącznie błędów: 2; ostrzeżeń: 450.", "table"}));
    // Checks that the four figures, and nothing else in the sentence, are emphasised; the
    // paragraph's text alone would not show this.
    std::vector<std::string> strong_numbers;
    for (xmlNode* strong : descendants(children(sections[4])[1], "strong")) strong_numbers.push_back(text_of(strong));
    EXPECT_EQ(strong_numbers, (std::vector<std::string>{"4", "1", "2", "450"}));

    std::string back = "a.back|Powrót do zestawienia";
    // The order of every block in a complete card. A block moved, dropped or added changes this
    // list, and the table positions used in TablesShowTheValuesOfMapsAndRows as well.
    EXPECT_EQ(summaries(sections[5]),
              (std::vector<std::string>{
                  back,
                  "h2|1. plik_pelny.xml OSTRZEŻENIA",
                  "p.file-path|/dane/ksiegi/plik_pelny.xml",
                  "p|XSD: ZGODNY | Błędy: 0 | Ostrzeżenia: 450 | Rozbieżności uzgodnień: 500 | Rozmiar: 1,234,567 B",
                  "p.file-path|Schemat XSD: /schematy/JPK_KR_PD.xsd | SHA-256: " + std::string(64, 'a'),
                  "h3|Informacje z pliku",
                  "table",
                  "h3|Audyt księgowy - dane kontrolne",
                  "table",
                  "h3|Kontrole sum",
                  "table",
                  "h3|Uzgodnienia ZOiS - 500 pozycji",
                  "table",
                  "h3|Znaczniki PD i RPD - zestawienie orientacyjne",
                  "p.muted small|Różnice oznaczeń PD/RPD nie przesądzają o błędzie podatkowym.",
                  "table",
                  "h3|Nieprawidłowości - 450 pozycji",
                  "div.print-groups",
                  "table",
                  "p.muted small|W oknie programu pokazano 400 z 450 komunikatów. Ten raport zawiera wszystkie.",
              }));
    std::vector<std::string> labels;
    // Child 3 of the card is the line with the counts, after the back link, the heading and the
    // path.
    for (xmlNode* strong : descendants(children(sections[5])[3], "strong")) labels.push_back(text_of(strong));
    EXPECT_EQ(labels, (std::vector<std::string>{"XSD:", "Błędy:", "Ostrzeżenia:", "Rozbieżności uzgodnień:", "Rozmiar:"}));

    // Without header, audit figures, sums or findings the card has no table and no print groups,
    // just a sentence saying that nothing was found.
    EXPECT_EQ(summaries(sections[6]),
              (std::vector<std::string>{
                  back, "h2|2. bez_xsd.xml BEZ XSD", "p.file-path|/dane/bez_xsd.xml",
                  "p|XSD: NIE SPRAWDZANO | Błędy: 0 | Ostrzeżenia: 0 | Rozbieżności uzgodnień: 0 | Rozmiar: 0 B",
                  "h3|Nieprawidłowości - 0 pozycji", "p|Nie wykryto nieprawidłowości w wykonanych kontrolach."}));
    // Two findings are enough for both forms, the print groups and the table. The note about the
    // program window is absent because nothing was left out there.
    EXPECT_EQ(summaries(sections[7]),
              (std::vector<std::string>{
                  back, "h2|3. zly.xml BŁĄD", "p.file-path|/dane/zly.xml",
                  "p|XSD: NIEZGODNY | Błędy: 2 | Ostrzeżenia: 0 | Rozbieżności uzgodnień: 0 | Rozmiar: 1,000 B",
                  "p.file-path|Schemat XSD: /schematy/inny.xsd", "h3|Nieprawidłowości - 2 pozycji", "div.print-groups", "table"}));
    EXPECT_EQ(summaries(sections[8]),
              (std::vector<std::string>{
                  back, "h2|4. ok.xml OK", "p.file-path|/dane/ok.xml",
                  "p|XSD: ZGODNY | Błędy: 0 | Ostrzeżenia: 0 | Rozbieżności uzgodnień: 0 | Rozmiar: 999 B",
                  "p.file-path|Schemat XSD: /schematy/inny.xsd | SHA-256: abc", "h3|Nieprawidłowości - 0 pozycji",
                  "p|Nie wykryto nieprawidłowości w wykonanych kontrolach."}));
}

TEST(ReportDocument, OverviewHasOneRowPerFileLinkingToItsSection) {
    TempFolder folder;
    auto results = four_results();
    Dom dom(write_report(results, folder));
    xmlNode* overview = by_id(dom.root(), "zestawienie");
    ASSERT_NE(overview, nullptr);
    xmlNode* table = children_named(overview, "table").at(0);
    // The second column holds the link and the path in one cell, so its expected text is the file
    // name directly followed by the path. Three answers are possible in the XSD column: TAK, NIE
    // and NIE SPRAWDZANO.
    EXPECT_EQ(table_rows(table), (std::vector<std::vector<std::string>>{
                                     {"Nr", "Plik XML", "Wynik", "XSD", "Błędy", "Ostrzeżenia", "Uzgodnienia"},
                                     {"1", "plik_pelny.xml/dane/ksiegi/plik_pelny.xml", "OSTRZEŻENIA", "TAK", "0", "450",
                                      "500"},
                                     {"2", "bez_xsd.xml/dane/bez_xsd.xml", "BEZ XSD", "NIE SPRAWDZANO", "0", "0", "0"},
                                     {"3", "zly.xml/dane/zly.xml", "BŁĄD", "NIE", "2", "0", "0"},
                                     {"4", "ok.xml/dane/ok.xml", "OK", "TAK", "0", "0", "0"},
                                 }));
    EXPECT_EQ(descendants(children_named(table, "thead").at(0), "th").size(), 7u);

    // By file order. A file that was not checked against a schema gets the warning style, the same
    // as one with warnings, and not the OK style.
    const std::vector<std::string> pills = {"pill warn", "pill warn", "pill bad", "pill ok"};
    auto rows = descendants(children_named(table, "tbody").at(0), "tr");
    ASSERT_EQ(rows.size(), 4u);
    // Follows the links in both directions: the row points to "#plik-N", that section exists, and
    // its back link returns to the table of files. The pill in the row and the one in the card's
    // heading must have the same class.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::string n = std::to_string(i + 1);
        auto cells = children(rows[i]);
        auto link = children_named(cells[1], "a").at(0);
        EXPECT_EQ(attribute(link, "href"), "#plik-" + n);
        EXPECT_EQ(summary(children_named(cells[1], "div").at(0)), "div.file-path");
        EXPECT_EQ(attribute(children_named(cells[2], "span").at(0), "class"), pills[i]);

        xmlNode* section = by_id(dom.root(), "plik-" + n);
        ASSERT_NE(section, nullptr) << n;
        EXPECT_EQ(attribute(children_named(section, "a").at(0), "href"), "#zestawienie");
        xmlNode* heading = children_named(section, "h2").at(0);
        EXPECT_EQ(attribute(children_named(heading, "span").at(0), "class"), pills[i]);
    }
}

TEST(ReportDocument, TablesShowTheValuesOfMapsAndRows) {
    TempFolder folder;
    Dom dom(write_report(one_result(full_result()), folder));
    auto tables = children_named(by_id(dom.root(), "plik-1"), "table");
    // The cards of this sample have six tables in a fixed order: file information, audit figures,
    // control sums, reconciliations, PD and RPD marks, findings.
    ASSERT_EQ(tables.size(), 6u);
    using Rows = std::vector<std::vector<std::string>>;

    EXPECT_EQ(table_rows(tables[0]), (Rows{{"DataOd", "2024-01-01"},
                                           {"NIP", "5260250274"},
                                           {"KodFormularza", "JPK_KR_PD"},
                                           {"wersjaSchemy", "1-0"},
                                           {"Liczba_dziennikow", "12"}}));
    // Figures that the sample does not set are still listed, as 0 or False. Underscores in the
    // names become spaces. The nested group at the end is printed in one cell in the style of a
    // Python dict, with quoted keys and strings. The 150 differences not shown are expected
    // although the sample never sets that field by hand.
    EXPECT_EQ(table_rows(tables[1]),
              (Rows{{"kont", "0"},
                    {"kont koncowych", "0"},
                    {"kont z ksiegowaniami", "0"},
                    {"sprawdzone obroty", "0"},
                    {"pomiete obroty", "2"},
                    {"sprawdzone salda", "0"},
                    {"sprawdzone syntetyki", "0"},
                    {"sprawdzone dekrety", "0"},
                    {"pomiete dekrety pozabilansowe", "0"},
                    {"niepokazane roznice", "150"},
                    {"mapa pd", "False"},
                    {"oczekiwane rpd", "False"},
                    {"tolerancja", "0"},
                    {"pelny rok obrotowy", "True"},
                    {"rok podatkowy zgodny z okresem", "False"},
                    {"kontrole dodatkowe",
                     "{'sprawdzone_dzienniki': 4, 'sprawdzone_zapisy_Z1': 0, 'identyczne_rekordy_kontrahentow': 0, "
                     "'uwaga_o_numeracji': 'Z_1 nie musi byc globalnie unikalne; D_1 tekstowe nie jest oceniane pod "
                     "katem luk'}"}}));
    // These two tables have no header row; the name in each row is a th and the value a td.
    for (xmlNode* table : {tables[0], tables[1]}) {
        for (xmlNode* row : descendants(table, "tr")) {
            auto cells = children(row);
            EXPECT_EQ(tag(cells[0]) + " " + tag(cells[1]), "th td");
        }
    }

    EXPECT_EQ(table_rows(tables[2]), (Rows{{"Pole", "W XML", "Wyliczono", "Zgodność"},
                                           {"C_1", "10", "10.00", "TAK"},
                                           {"C_2", "", "5", "NIE"},
                                           {"C_3", "1", "2", "NIE"}}));
    // Three rows of four cells. The header row uses th, so it adds nothing to the count.
    EXPECT_EQ(descendants(tables[2], "td").size(), 12u);

    auto reconciliation = table_rows(tables[3]);
    // One header row and all 500 positions, so none is held back from the report.
    ASSERT_EQ(reconciliation.size(), 501u);
    EXPECT_EQ(reconciliation[0],
              (std::vector<std::string>{"Konto", "Test", "Pole", "W XML", "Wyliczono", "Różnica", "Wiersz"}));
    EXPECT_EQ(reconciliation[1], (std::vector<std::string>{"K1", "BO + obroty narastajaco", "S_10-S_11", "100.00",
                                                           "90.5", "9.50", "11"}));
    // The blank third and last cells belong to the row without a field name and line number.
    EXPECT_EQ(reconciliation[2],
              (std::vector<std::string>{"K2", "BO + obroty narastajaco", "", "100.00", "90.5", "9.50", ""}));
    EXPECT_EQ(reconciliation[500][0] + " " + reconciliation[500][6], "K500 510");  // a spooled row

    EXPECT_EQ(table_rows(tables[4]),
              (Rows{{"PD", "RPD", "Liczba kont", "Obroty netto", "RPD XML", "Porównanie", "Różnica"},
                    {"PD1", "K_1", "3", "1500.00", "1500.00", "ORIENTACYJNE", "0.00"},
                    {"PD2", "", "1", "niepelne", "", "NIE POROWNANO", ""}}));

    // Level and code share one cell, as do place and line, and their texts run together. No path
    // is set in these findings, so the place is "-" and row 450 reads "-Wiersz: 450".
    auto issues = table_rows(tables[5]);
    ASSERT_EQ(issues.size(), 451u);
    EXPECT_EQ(issues[0], (std::vector<std::string>{"Poziom / kod", "Miejsce", "Opis"}));
    EXPECT_EQ(issues[450], (std::vector<std::string>{"OSTRZEŻENIEKONTRAHENT | KOD_450", "-Wiersz: 450", "komunikat 450"}));
}

TEST(ReportDocument, IssueRowsShowTheFieldsThatAreSet) {
    // The expected row is kept as raw HTML rather than as cell texts, so tags, classes and
    // escaping are compared as well.
    struct Case {
        model::Issue issue;
        std::string row;
    };
    // The first case sets everything: the field path is shown and the XML path is not, and the
    // apostrophes in the technical text become &#x27;. The second has no field path and falls back
    // to the XML path; its value is set but empty, so the label still appears, and its account has
    // no name, so no dash follows the number. The third has no place at all and shows "-" without
    // a line beneath it.
    const std::vector<Case> cases = {
        {{{.line = 12,
           .column = 5,
           .path = "/JPK/Naglowek",
           .technical = "Element 'X': zły.",
           .account_number = "201-01",
           .account_name = "Rozrachunki",
           .field_path = "Naglowek → DataOd",
           .field_value = "2024-13-01"},
          model::LEVEL_ERROR, "XSD", "NIEZGODNE_Z_XSD", "Pole ma zły format."},
         "<tr><td>BŁĄD<div class=\"muted small\">XSD | NIEZGODNE_Z_XSD</div></td><td>Naglowek → DataOd<div "
         "class=\"muted small\">Wiersz: 12, kolumna: 5</div></td><td class=\"issue-description\">Pole ma zły "
         "format.<div><strong>Wartość w XML:</strong> 2024-13-01</div><div>Konto: 201-01 - "
         "Rozrachunki</div><details><summary>Oryginalny komunikat techniczny</summary><pre "
         "class=\"technical\">Element &#x27;X&#x27;: zły.</pre></details></td></tr>"},
        {{{.line = 7, .path = "/JPK/Dziennik[2]", .account_number = "301", .field_value = std::string()},
          model::LEVEL_WARNING, "DZIENNIK", "KOD", "Opis."},
         "<tr><td>OSTRZEŻENIE<div class=\"muted small\">DZIENNIK | KOD</div></td><td>/JPK/Dziennik[2]<div "
         "class=\"muted small\">Wiersz: 7</div></td><td class=\"issue-description\">Opis.<div><strong>Wartość w "
         "XML:</strong> </div><div>Konto: 301</div></td></tr>"},
        {{{}, model::LEVEL_WARNING, "PLIK", "BEZ_MIEJSCA", "Bez miejsca."},
         "<tr><td>OSTRZEŻENIE<div class=\"muted small\">PLIK | BEZ_MIEJSCA</div></td><td>-</td><td "
         "class=\"issue-description\">Bez miejsca.</td></tr>"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        model::FileResult result("/dane/a.xml");
        const model::Issue& i = c.issue;
        result.add(i);
        std::string html = write_report(one_result(std::move(result)), folder);
        // The whole row must occur exactly once, so a part printed twice or a stray element inside
        // the row fails here.
        EXPECT_EQ(count_of(html, c.row), 1u) << c.issue.code;
    }
}

// "selector{a:1;b:2}" -> selector -> sorted declarations; rules inside @media print get "print " before.
std::map<std::string, std::set<std::string>> parse_rules(const std::string& css) {
    // Declarations are kept as sets, so their order within a rule does not matter and a test can
    // list them freely. The order of the rules is lost as well. If a selector occurs twice under
    // the same prefix, the later rule replaces the earlier one.
    std::map<std::string, std::set<std::string>> rules;
    auto add_rules = [&](std::string text, const std::string& prefix) {
        // Matches a selector followed by one flat block. Neither part may contain a brace, which
        // is why the outer braces of @page and @media lines are taken off before the text gets
        // here.
        std::regex rule(R"(([^{}]+)\{([^{}]*)\})");
        for (std::sregex_iterator it(text.begin(), text.end(), rule), end; it != end; ++it) {
            std::set<std::string> declarations;
            std::stringstream body((*it)[2].str());
            for (std::string declaration; std::getline(body, declaration, ';');) declarations.insert(declaration);
            // The prefix goes in front of the whole selector text and not of each selector in a
            // list: ".card,.overview" inside @media print is stored as "print .card,.overview".
            rules[prefix + (*it)[1].str()] = declarations;
        }
    };
    std::stringstream lines(css);
    // Works line by line, so a whole @page or @media block has to stand on one line. Several plain
    // rules on one line are fine.
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("@page")) {
            // "@page name{declarations;@box{declarations}}": the page's own declarations
            // under "@page name", each margin box's under "@page name @box".
            const std::string name = line.substr(0, line.find('{'));
            // Drops the name, its opening brace and the closing brace at the end. From "@page
            // plik-2{@top-left{content:"x"}}" the name is "@page plik-2" and the body is
            // "@top-left{content:"x"}".
            const std::string body = line.substr(name.size() + 1, line.size() - name.size() - 2);
            // Everything before the first "@" belongs to the page itself. If there is none, find
            // returns npos and the whole body is taken, so no margin boxes are looked for below.
            const std::string own = body.substr(0, body.find('@'));
            std::set<std::string> declarations;
            std::stringstream parts(own);
            for (std::string declaration; std::getline(parts, declaration, ';');) declarations.insert(declaration);
            // A page with nothing but margin boxes gets no entry of its own, so the expected map
            // lists "@page plik-2 @top-left" but not "@page plik-2".
            if (!declarations.empty()) rules[name] = declarations;
            if (own.size() < body.size()) add_rules(body.substr(own.size()), name + " ");
        } else if (line.starts_with("@media print{")) {
            // "@media print{" is 13 characters long; the length of size - 14 also leaves out the
            // last character, the block's closing brace.
            add_rules(line.substr(13, line.size() - 14), "print ");
        } else {
            add_rules(line, "");
        }
    }
    return rules;
}

TEST(ReportDocument, HeadCarriesTheStylesheetAndTheBodyHasNoWhiteSpaceBetweenElements) {
    TempFolder folder;
    std::string html = write_report(four_results(), folder);
    EXPECT_TRUE(html.starts_with("<!DOCTYPE html><html lang=\"pl\"><head>\n<meta charset=\"UTF-8\">\n"));
    EXPECT_TRUE(html.ends_with("</section></main></body></html>"));
    auto body_at = html.find("</head><body><main><h1>");
    ASSERT_NE(body_at, std::string::npos);
    // Looks from the end of the head to the end of the file. It holds for these samples because
    // none of their texts contains a line break or a tab.
    EXPECT_EQ(html.find_first_of("\r\n\t", body_at), std::string::npos);
    // Signs of content loaded from elsewhere or of scripts. The report has to work as a single
    // file that is opened by itself.
    for (const char* outside : {"<script", "<img", "<link", "src=", "url(", "@import"}) {
        EXPECT_EQ(html.find(outside), std::string::npos) << outside;
    }

    // Skips the 8 characters of the opening tag and its line break, so that the first line of the
    // stylesheet starts with a selector, as parse_rules expects.
    auto style_from = html.find("<style>\n") + 8;
    std::string css = html.substr(style_from, html.find("</style>") - style_from);
    using Set = std::set<std::string>;
    // The complete stylesheet: an added, missing or changed rule fails the comparison at the end.
    // The rules for plik-1 to plik-4 depend on the sample, since each file gets a named page whose
    // header shows the file's name and, when the file has them, its NIP and period.
    const std::map<std::string, Set> expected = {
        {":root", {"color-scheme:light"}},
        {"*", {"box-sizing:border-box"}},
        {"body", {"font-family:\"Segoe UI\",Arial,sans-serif", "color:#213049", "background:#f3f6fa", "margin:0"}},
        {"main", {"max-width:1200px", "margin:28px auto", "padding:0 19px 50px"}},
        {"h1", {"font-size:27px", "margin-bottom:8px"}},
        {"h2", {"font-size:20px", "margin-top:0", "overflow-wrap:anywhere"}},
        {"h3", {"font-size:15px", "margin:24px 0 8px"}},
        {".muted", {"color:#53667c"}},
        {".small", {"font-size:12px"}},
        {".wrap", {"overflow-wrap:anywhere"}},
        {".card", {"background:#fff", "border:1px solid #dce5ee", "border-radius:11px", "padding:20px", "margin:22px 0"}},
        {".overview",
         {"background:#fff", "border:1px solid #dce5ee", "border-radius:11px", "padding:17px", "margin:22px 0"}},
        {"table", {"width:100%", "border-collapse:collapse", "margin:11px 0 18px"}},
        {"th,td",
         {"border-bottom:1px solid #e6ebf1", "padding:8px 9px", "text-align:left", "vertical-align:top",
          "font-size:13px", "overflow-wrap:anywhere"}},
        {"th", {"background:#f0f5fa", "font-weight:600", "white-space:nowrap"}},
        {"a", {"color:#215ea2"}},
        {".pill",
         {"display:inline-block", "border-radius:5px", "font-weight:700", "font-size:12px", "padding:5px 8px",
          "margin-left:6px", "white-space:nowrap"}},
        {".pill.ok", {"background:#e3f5e9", "color:#176738"}},
        {".pill.bad", {"background:#ffe9e9", "color:#9d272d"}},
        {".pill.warn", {"background:#fff3dc", "color:#7a5100"}},
        {".file-path", {"color:#566a7f", "font-size:12px", "overflow-wrap:anywhere"}},
        {".back", {"display:block", "text-align:right", "font-size:12px", "margin-bottom:10px"}},
        {".technical",
         {"white-space:pre-wrap", "overflow-wrap:anywhere", "padding:9px", "background:#f3f5f9", "border-radius:6px",
          "font-size:12px"}},
        {"details summary", {"cursor:pointer", "color:#235fa2"}},
        {"details", {"margin:5px 0"}},
        {".issue-description", {"max-width:550px"}},
        // The file's lines behind a finding, in the type of an editor.
        {".excerpt", {"white-space:pre-wrap", "overflow-wrap:anywhere", "font-family:Consolas,\"DejaVu Sans Mono\",monospace",
                      "font-size:12px", "background:#f3f5f9", "border-radius:6px", "padding:6px 0", "margin:4px 0"}},
        {".excerpt .line", {"display:block", "padding:0 9px"}},
        {".excerpt .hit", {"background:#fff0c2"}},
        {".excerpt .ln", {"display:inline-block", "min-width:6ch", "margin-right:1ch", "color:#6b7b8e", "text-align:right",
                          "user-select:none"}},
        {".excerpt mark", {"background:#f7c948", "color:inherit", "border-radius:2px"}},
        {"print body", {"background:#fff"}},
        {"print main", {"margin:0", "padding:0", "max-width:none"}},
        {"print .card,.overview", {"border:none", "box-shadow:none", "break-inside:auto"}},
        {"print tr", {"break-inside:avoid"}},
        {"print a", {"color:inherit", "text-decoration:none"}},
        {"print details,details .technical", {"display:block"}},
        {"print details::details-content", {"content-visibility:visible", "display:block"}},
        // Paper: every file on pages of its own under its header, page numbers, the findings
        // grouped by code instead of the table, the technical details as the reader chose.
        {".print-groups", {"display:none"}},
        {".print-choice", {"font-size:13px"}},
        {".print-group h4", {"font-size:13px", "margin:14px 0 4px"}},
        {".print-group ol", {"margin:4px 0 8px", "padding-left:26px", "font-size:12px"}},
        {".print-group li", {"margin:3px 0"}},
        {".places", {"font-size:11px", "overflow-wrap:anywhere"}},
        {"@page", {"margin:16mm 12mm 14mm"}},
        {"@page @bottom-right",
         {"content:\"Strona \" counter(page) \" z \" counter(pages)", "font-size:9px", "color:#53667c"}},
        {"print .card", {"break-before:page"}},
        {"print .print-choice", {"display:none"}},
        {"print .print-groups", {"display:block"}},
        {"print .print-groups+table", {"display:none"}},
        {"print .print-group h4", {"break-after:avoid"}},
        {"print .print-group li", {"break-inside:avoid"}},
        {"print figure", {"break-inside:avoid"}},
        {"print body:has(#drukuj-szczegoly:not(:checked)) .print-details", {"display:none"}},
        {"print #plik-1", {"page:plik-1"}},
        {"print #plik-2", {"page:plik-2"}},
        {"print #plik-3", {"page:plik-3"}},
        {"print #plik-4", {"page:plik-4"}},
        {"@page plik-1 @top-left",
         {"content:\"plik_pelny.xml · NIP 5260250274 · 01.01.2024 – (brak)\"", "font-size:9px", "color:#53667c"}},
        {"@page plik-2 @top-left", {"content:\"bez_xsd.xml\"", "font-size:9px", "color:#53667c"}},
        {"@page plik-3 @top-left", {"content:\"zly.xml\"", "font-size:9px", "color:#53667c"}},
        {"@page plik-4 @top-left", {"content:\"ok.xml\"", "font-size:9px", "color:#53667c"}},
    };
    EXPECT_EQ(parse_rules(css), expected);
}

// ---------------------------------------------------------------- escaping and values

TEST(ReportEscaping, DataTextsAreEscapedEverywhere) {
    EXPECT_EQ(escape_html("<a href=\"x\">Tom's & Jerry</a>"),
              "&lt;a href=&quot;x&quot;&gt;Tom&#x27;s &amp; Jerry&lt;/a&gt;");

    // The last slash separates the folder from the name, so the name is everything from "a<b>" on.
    // Both parts hold all the characters that need escaping, which lets the checks below tell the
    // name from the full path.
    const std::string path = "/dane/<b>&\"'/a<b>&\"c'.xml";
    const std::string name = "a<b>&\"c'.xml";
    const std::string nasty = "<script>alert('x')</script> & \"q\"";
    // From here on a text with markup goes into as many kinds of field as possible: schema path
    // and hash, header, audit figures, sums, reconciliations, tax marks and the finding with its
    // account, path, value and technical text.
    model::FileResult result(path, "/schematy/<i>.xsd");
    result.xml_valid = true;
    result.xsd_valid = true;
    result.schema_sha256 = "<sha>";
    result.header = model::HeaderData{.NIP = nasty};
    result.audit = model::AuditFigures{.tolerancja = nasty};
    result.control_sums = {{"<C>", nasty, "<o>", true}};
    result.add_reconciliation({.account = nasty, .test = "<t>"});
    result.tax_summary.push_back({.mark = nasty});
    testing::add_raw_finding(result, model::LEVEL_WARNING, "<kat>", "<kod>", nasty,
                             {.line = 3,
                              .technical = nasty,
                              .account_number = "<nr>",
                              .account_name = nasty,
                              .field_path = nasty,
                              .field_value = nasty});
    TempFolder folder;
    std::string html = write_report(one_result(std::move(result)), folder);

    const std::string escaped_name = "a&lt;b&gt;&amp;&quot;c&#x27;.xml";
    const std::string escaped_path = "/dane/&lt;b&gt;&amp;&quot;&#x27;/" + escaped_name;
    // The counts are taken on the raw bytes, because after parsing an escaped and an unescaped
    // quote or ampersand could read the same.
    EXPECT_EQ(count_of(html, "<a href=\"#plik-1\">" + escaped_name + "</a><div class=\"file-path\">" + escaped_path +
                                 "</div>"),
              1u);
    EXPECT_EQ(count_of(html, "<h2>1. " + escaped_name + " <span"), 1u);
    EXPECT_EQ(count_of(html, "<p class=\"file-path\">" + escaped_path + "</p>"), 1u);
    EXPECT_EQ(count_of(html, "<script"), 0u);
    EXPECT_EQ(count_of(html, "<b>"), 0u);

    // Read back, every data text is exactly what the result held, and no element came from the data.
    Dom dom(html);
    // The element names that would appear if one of the texts above were written without escaping.
    // "<C>" is listed as "c" because the parser lower-cases names.
    for (const char* injected : {"script", "b", "i", "sha", "kat", "kod", "nr", "t", "o", "c"}) {
        EXPECT_TRUE(descendants(dom.root(), injected).empty()) << injected;
    }
    xmlNode* section = by_id(dom.root(), "plik-1");
    auto parts = children(section);
    EXPECT_EQ(text_of(parts[1]), "1. " + name + " OSTRZEŻENIA");
    EXPECT_EQ(text_of(parts[2]), path);
    EXPECT_EQ(text_of(parts[4]), "Schemat XSD: /schematy/<i>.xsd | SHA-256: <sha>");
    auto tables = children_named(section, "table");
    ASSERT_EQ(tables.size(), 6u);
    using Rows = std::vector<std::vector<std::string>>;
    EXPECT_EQ(table_rows(tables[0]), (Rows{{"NIP", nasty}}));
    // Row 12 of the audit table is tolerancja, counting from 0; the figures before it are always
    // listed.
    EXPECT_EQ(table_rows(tables[1]).at(12), (std::vector<std::string>{"tolerancja", nasty}));
    EXPECT_EQ(table_rows(tables[2])[1], (std::vector<std::string>{"<C>", nasty, "<o>", "TAK"}));
    EXPECT_EQ(table_rows(tables[3])[1], (std::vector<std::string>{nasty, "<t>", "", "", "", "", ""}));
    EXPECT_EQ(table_rows(tables[4])[1][0], nasty);
    // Row 0 is the header, so the only finding is row 1.
    auto issue = children(descendants(tables[5], "tr").at(1));
    EXPECT_EQ(text_of(issue[0]), "OSTRZEŻENIE<kat> | <kod>");
    EXPECT_EQ(text_of(issue[1]), nasty + "Wiersz: 3");
    // One string made of all the pieces in the description cell in their order: message, value,
    // account and technical text, with nothing between them.
    EXPECT_EQ(text_of(issue[2]), nasty + "Wartość w XML: " + nasty + "Konto: <nr> - " + nasty +
                                     "Oryginalny komunikat techniczny" + nasty);
    auto overview_link = descendants(by_id(dom.root(), "zestawienie"), "a").at(0);
    EXPECT_EQ(text_of(overview_link), name);
}

// True for well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no
// encoded surrogates, nothing above U+10FFFF.
bool is_utf8(std::string_view text) {
    // Advances by whole characters: i always stands on a lead byte, and an empty text counts as
    // well formed.
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The length follows from the lead byte. Continuation bytes 80 to BF, the bytes C0 and C1,
        // which could only begin overlong forms, and everything above F4 give 0 and are rejected.
        const std::size_t size = byte < 0x80 ? 1 : byte >= 0xC2 && byte < 0xE0 ? 2 : byte >= 0xE0 && byte < 0xF0 ? 3
                                 : byte >= 0xF0 && byte <= 0xF4                 ? 4
                                                                                 : 0;
        // The second condition catches a sequence cut off by the end of the text, before the loop
        // below would read past it.
        if (size == 0 || i + size > text.size()) return false;
        // Keeps the payload bits of the lead byte: the mask is 0x1F for two bytes, 0x0F for three
        // and 0x07 for four.
        char32_t code_point = size == 1 ? byte : byte & (0x7F >> size);
        for (std::size_t k = 1; k < size; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            // A following byte must begin with the bits 10. In "\xc3.xml" the dot after C3 does
            // not, so the text is rejected here.
            if ((next & 0xC0) != 0x80) return false;
            code_point = (code_point << 6) | (next & 0x3F);
        }
        // Indexed by length: a value below the limit could have been written with fewer bytes. E0
        // 80 AF gives 0x2F, which is below 0x800 and thus overlong. ED A0 80 gives 0xD800, a
        // surrogate, and F4 90 80 80 gives 0x110000, beyond the last code point.
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code_point < smallest[size] || (code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF)
            return false;
        i += size;
    }
    return true;
}

TEST(ReportEscaping, BytesThatAreNotUtf8AreShownAsEscapes) {
    // A stray byte, a sequence cut short, an encoded surrogate and an overlong "/", beside
    // well-formed letters of two, three and four bytes.
    const std::string name = "zażółć\xff😀\xc3.xml";
    const std::string path = "/dane/\xed\xa0\x80€/" + name;
    model::FileResult result(path, "/schematy/\xc0\xaf.xsd");
    result.xml_valid = true;
    result.xsd_valid = true;
    // FE and FF cannot occur in UTF-8 at all, and the value is a continuation byte without a lead
    // byte. Message and value pass through other parts of the row than the file name does, so both
    // are tried.
    testing::add_raw_finding(result, model::LEVEL_ERROR, "PLIK", "BRAK_PLIKU", "Nie mozna odczytac \xfe\xff",
                             {.field_value = "\x80"});
    TempFolder folder;
    const std::string html = write_report(one_result(std::move(result)), folder);

    EXPECT_TRUE(is_utf8(html));
    // Each bad byte turns into four plain characters, a backslash, an x and two hex digits. The
    // encoded surrogate is three bytes and so gives three escapes, while the letters next to it
    // stay as they are.
    const std::string shown_name = "zażółć\\xff😀\\xc3.xml";
    const std::string shown_path = "/dane/\\xed\\xa0\\x80€/" + shown_name;
    const std::string expected[] = {
        "<a href=\"#plik-1\">" + shown_name + "</a><div class=\"file-path\">" + shown_path + "</div>",
        "<h2>1. " + shown_name + " <span",
        "<p class=\"file-path\">" + shown_path + "</p>",
        "Schemat XSD: /schematy/\\xc0\\xaf.xsd",
        "<td class=\"issue-description\">Nie mozna odczytac \\xfe\\xff<div><strong>Wartość w XML:</strong> \\x80</div>",
    };
    // Counts the places that are right, so that the sentence below reports what was observed and
    // not merely that something failed.
    std::size_t found = 0;
    for (const auto& part : expected) {
        EXPECT_EQ(count_of(html, part), 1u) << part;
        found += count_of(html, part) == 1 ? 1 : 0;
    }

    // This sentence is compared word for word with the documented outcome stored under the key.
    // Adding a place to the expected list changes "5 of 5" and with it the text, so both have to
    // be changed together.
    const std::string seen = std::string("report ") + (is_utf8(html) ? "is" : "is not") +
                             " well-formed UTF-8; " + std::to_string(found) + " of " +
                             std::to_string(std::size(expected)) +
                             " places (overview name and path, section heading and path, schema path, finding "
                             "with its value) show each such byte as \\xNN and keep the letters ż, ó, ł, ć, € and 😀";
    EXPECT_EQ(testing::documented_outcome("REPORT-BYTES-NOT-UTF8"), seen) << "outcome: " << seen;
}

TEST(ReportValues, MapValuesAndSizesAreWrittenInTheirForms) {
    struct ValueCase {
        model::Json value;
        std::string shown;
    };
    // A value on its own is shown plainly: strings without quotes, null as an empty text. Inside
    // an object the same values follow Python's notation, so null becomes None and strings are
    // quoted, with double quotes when the text contains an apostrophe.
    const std::vector<ValueCase> values = {
        {"tekst ąę", "tekst ąę"},
        {"", ""},
        {42, "42"},
        {-7, "-7"},
        {true, "True"},
        {false, "False"},
        {nullptr, ""},
        {model::Json::object(), "{}"},
        {model::Json{{"a", 1}, {"b", "x"}, {"c", "it's"}, {"d", true}, {"e", nullptr}},
         "{'a': 1, 'b': 'x', 'c': \"it's\", 'd': True, 'e': None}"},
    };
    for (const auto& c : values) EXPECT_EQ(display_value(c.value), c.shown) << c.value.dump();

    // 999 and 1000 are the two sides of the first separator, 123456 and 1234567 those of the
    // second. The last value is the largest 64-bit number and shows that no digit is lost to a
    // narrower type.
    const std::vector<std::pair<std::uint64_t, std::string>> sizes = {
        {0, "0"}, {7, "7"}, {999, "999"}, {1000, "1,000"}, {123456, "123,456"}, {1234567, "1,234,567"},
        {18446744073709551615ULL, "18,446,744,073,709,551,615"}};
    for (const auto& [bytes, shown] : sizes) EXPECT_EQ(group_thousands(bytes), shown);
}

// ---------------------------------------------------------------- choosing the file

TEST(ReportFiles, FolderDestinationIsCreatedAndGetsALocalTimeStampedName) {
    TempFolder folder;
    // Neither of the two levels exists yet, so the writer has to create both.
    fs::path destination = folder.path() / "nowy" / "raporty";
    // Uses the same layout as the file name and local time, unlike the line inside the report,
    // which is in UTC.
    auto local_second = [](std::time_t moment) {
        std::tm local{};
        ::localtime_r(&moment, &local);
        char text[32];
        std::strftime(text, sizeof text, "%Y%m%d_%H%M%S", &local);
        return std::string(text);
    };
    // Both reports are written between these two moments, so the stamp in the first name must lie
    // between them.
    std::string before = local_second(std::time(nullptr));
    auto first = write_reports(one_result(clean_result()), destination);
    auto second = write_reports(one_result(clean_result()), destination);
    std::string after = local_second(std::time(nullptr));

    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(first.count("html"), 1u);
    EXPECT_EQ(first.at("html").parent_path(), destination);
    std::smatch match;
    std::string name = first.at("html").filename().string();
    ASSERT_TRUE(std::regex_match(name, match, std::regex(R"(raport_JPK_KR_PD_(\d{8}_\d{6})_\d{6}\.html)"))) << name;
    // Comparing as text gives the order in time, because the stamp has a fixed width and runs from
    // the year down to the second.
    EXPECT_LE(before, match[1].str());
    EXPECT_GE(after, match[1].str());
    EXPECT_NE(first.at("html"), second.at("html"));  // microseconds tell them apart
    // The entries come sorted, while the two names may come in either order, hence min and max. An
    // equal list also means that nothing besides the two reports was left in the folder.
    EXPECT_EQ(entries(destination), (std::vector<std::string>{std::min(name, second.at("html").filename().string()),
                                                              std::max(name, second.at("html").filename().string())}));
}

TEST(ReportFiles, HtmlSuffixInAnyCaseNamesTheFileItself) {
    struct Case {
        std::string destination;
        bool is_file;
    };
    // What counts is the extension of the last component. ".xhtml" and ".html.d" are different
    // extensions, and a name that is just ".html" has none by the rules of std::filesystem, so
    // these three become folders that receive a stamped name.
    const std::vector<Case> cases = {{"a/b/Raport.HTM", true}, {"r.html", true},       {"c/r.Htm", true},
                                     {"d/r.xhtml", false},     {"e/raport.html.d", false}, {"f/.html", false}};
    for (const auto& c : cases) {
        TempFolder folder;
        fs::path destination = folder.path() / c.destination;
        auto paths = write_reports(one_result(clean_result()), destination);
        ASSERT_EQ(paths.size(), 1u);
        fs::path report = paths.at("html");
        if (c.is_file) {
            EXPECT_EQ(report, destination) << c.destination;
        } else {
            EXPECT_EQ(report.parent_path(), destination) << c.destination;
            EXPECT_TRUE(report.filename().string().starts_with("raport_JPK_KR_PD_")) << c.destination;
        }
        EXPECT_TRUE(read_text(report).starts_with("<!DOCTYPE html>")) << c.destination;
        // Also shows that the parent folder was created where it was missing and that the report
        // is the only thing in it.
        EXPECT_EQ(entries(report.parent_path()), std::vector<std::string>{report.filename().string()});
    }
}

TEST(ReportFiles, EmptyListFailsBeforeAnythingIsCreated) {
    TempFolder folder;
    // Both kinds of destination, a folder and a file, lie below "nowy", which does not exist. If
    // the list were checked too late, that folder would remain and the check after the catch would
    // find it.
    for (fs::path destination : {folder.path() / "nowy" / "raporty", folder.path() / "nowy" / "r.html"}) {
        try {
            write_reports(std::vector<model::FileResult>{}, destination);
            ADD_FAILURE() << "no error for " << destination;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "Brak wyników do zapisania w raporcie.");
        }
        EXPECT_FALSE(fs::exists(folder.path() / "nowy"));
    }
}

TEST(ReportFiles, ReplacesAnEarlierReportOfTheSameName) {
    TempFolder folder;
    fs::path report = folder.write("raport.html", "STARY RAPORT");
    write_reports(one_result(clean_result()), report);
    EXPECT_TRUE(read_text(report).starts_with("<!DOCTYPE html>"));
    EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"raport.html"});
}

// ---------------------------------------------------------------- nothing half-written

TEST(ReportAtomic, ErrorAfterTheTemporaryFileOpenedPassesThroughAndLeavesNothing) {
    TempFolder folder;
    fs::path report = folder.write("raport.html", "STARY RAPORT");
    bool called = false;
    auto results = one_result(full_result());
    try {
        // The callback runs once the temporary file is open, so the exception strikes in the
        // middle of the work and not before it.
        detail::write_reports_observed(ResultRefs(results.begin(), results.end()), report, [&] {
            called = true;
            throw std::runtime_error("przerwano zapis");
        });
        // FileError is caught ahead of the general std::runtime_error, so an exception turned into
        // another kind on the way is reported as that and not mistaken for the original.
        ADD_FAILURE() << "no error";
    } catch (const platform::FileError&) {
        ADD_FAILURE() << "the error was replaced";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "przerwano zapis");
    }
    // Without this the test could pass on an exception from somewhere else, with the callback
    // never reached.
    EXPECT_TRUE(called);
    EXPECT_EQ(read_text(report), "STARY RAPORT");
    EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"raport.html"});
}

TEST(ReportAtomic, ReportPathThatCannotBeReplacedFailsWithTheSystemError) {
    TempFolder folder;
    fs::path report = folder.path() / "zajety.html";
    // Writing a file below "zajety.html" turns that name into a folder that is not empty. The
    // destination still ends in .html, so the writer treats it as the report's own path and cannot
    // put a file in its place.
    folder.write("zajety.html/plik.txt", "zawartosc");
    try {
        write_reports(one_result(clean_result()), report);
        ADD_FAILURE() << "no error";
    } catch (const platform::FileError& error) {
        // The message must name the report's path and not that of a temporary file, which would
        // mean nothing to the reader.
        EXPECT_EQ(error.code().value(), EISDIR);
        EXPECT_EQ(std::string(error.what()), "[Errno 21] Is a directory: '" + report.string() + "'");
    }
    EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"zajety.html"});
    EXPECT_EQ(read_text(report / "plik.txt"), "zawartosc");
}

TEST(ReportAtomic, FullDiskLeavesTheEarlierReportAndNoTemporaryFile) {
    TempFolder folder;
    fs::path report = folder.write("raport.html", "STARY RAPORT");
    auto results = one_result(with_issues(2000));  // about 1 MB of report
    // Runs in a child because the limit applies to the whole process and, once the hard limit is
    // lowered, an ordinary process cannot raise it again. The exit codes tell the outcomes apart:
    // 0 as expected, 2 for another error, 4 for no error and 10 for a failed setup.
    int status = in_child([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // 64 KiB is far below the report's 1 MB, so the limit is reached partway through. The
        // signal for exceeding it has to be ignored first; by default it would end the child
        // before the write could return EFBIG.
        rlimit limit{64 * 1024, 64 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        try {
            write_reports(results, report);
            return 4;
        } catch (const platform::FileError& error) {
            return error.code().value() == EFBIG ? 0 : 2;
        }
    });
    EXPECT_EQ(status, 0) << "0: the file-size limit ended the writing with EFBIG";
    EXPECT_EQ(read_text(report), "STARY RAPORT");
    EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"raport.html"});
}

TEST(ReportAtomic, FolderMadeReadOnlyAfterTheTemporaryFileOpenedLeavesTheEarlierReport) {
    TempFolder folder;
    fs::path reports = folder.path() / "raporty";
    fs::path report = reports / "raport.html";
    fs::create_directories(reports);
    write_text(report, "STARY RAPORT");
    auto results = one_result(clean_result());
    int status = in_child([&] {
        // Permission bits do not bind root: the child gives up root when it has it.
        if (::geteuid() == 0) {
            const uid_t nobody = 65534;
            // The order matters. While still root, the child opens the outer folder for passage
            // and hands the inner one to the new user, who can then write to it and change its
            // mode. Groups go before the user id, because after setuid the process may no longer
            // change them.
            if (::chmod(folder.path().c_str(), 0711) != 0 || ::chown(reports.c_str(), nobody, nobody) != 0 ||
                ::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
                return 10;
            }
        }
        try {
            // The temporary file is already open when the folder loses its write permission.
            // Writing the data therefore still works, and the failure comes when the report is to
            // be given its name in the folder.
            detail::write_reports_observed(ResultRefs(results.begin(), results.end()), report, [&] { ::chmod(reports.c_str(), 0555); });
            return 4;
        } catch (const platform::FileError& error) {
            // The error has to mention the report's path; any other file name in the message
            // counts as a failure with code 2.
            bool names_report = std::string(error.what()).find(report.string()) != std::string::npos;
            return error.code().value() == EACCES && names_report ? 0 : 2;
        }
    });
    EXPECT_EQ(status, 0) << "0: the rename failed with EACCES naming the report";
    // Gives the owner write permission again, without which the folder's content could not be
    // removed by an ordinary user.
    fs::permissions(reports, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(read_text(report), "STARY RAPORT");
    // The temporary file never got a name, so the read-only folder holds nothing new.
    EXPECT_EQ(entries(reports), std::vector<std::string>{"raport.html"});
}

// Size of the file that `process` is writing in `folder`: the report's temporary file has
// no name there, so it is found among the process's open descriptors.
std::uintmax_t open_file_size_in(pid_t process, const fs::path& folder) {
    std::error_code error;
    // Linux lists each open file of a process here as a symbolic link, including files that have
    // no name in any folder.
    fs::path descriptors = "/proc/" + std::to_string(process) + "/fd";
    for (const auto& entry : fs::directory_iterator(descriptors, error)) {
        // For a file without a name the link's text still starts with the folder it was opened in.
        // The slash added to the prefix keeps a neighbouring folder with a longer name from
        // matching.
        auto target = fs::read_symlink(entry.path(), error).string();
        // The size is asked through the link under /proc, which leads to the open file itself; the
        // text it shows is no usable path for a file without a name.
        if (!error && target.starts_with(folder.string() + "/")) return fs::file_size(entry.path(), error);
    }
    // Zero also covers the time before the file is opened and a process that is already gone, so
    // the caller simply goes on polling.
    return 0;
}

TEST(ReportAtomic, WriterKilledMidWriteLeavesTheEarlierReport) {
    TempFolder folder;
    fs::path report = folder.write("raport.html", "STARY RAPORT");
    pid_t child = ::fork();
    // Both ways out of the child use _exit, so it never returns into the test runner and does not
    // run the destructor of its copy of the TempFolder, which the parent still needs.
    if (child == 0) {
        try {
            // With 2000 findings giving about 1 MB, this report is some 200 times as large. That
            // leaves the parent ample time to notice the first mebibyte and kill the writer before
            // it is done.
            auto results = one_result(with_issues(400000));
            write_reports(results, report);
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Waits until 1 MiB, 1,048,576 bytes, has reached the file, so that the kill falls into the
    // writing. The deadline of two minutes keeps a writer that never gets there from blocking the
    // tests forever.
    while (open_file_size_in(child, folder.path()) < (1u << 20) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(child, SIGKILL);
    int raw = 0;
    ::waitpid(child, &raw, 0);
    // Proves that the signal ended the child. Had it finished first, the report would have been
    // replaced and the checks below would say nothing about an interrupted write.
    ASSERT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGKILL) << "the writer ended before it was killed";

    EXPECT_EQ(read_text(report), "STARY RAPORT");
    // The partial file had no name: the kill leaves nothing behind.
    EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"raport.html"});
    // The next run writes its report regardless.
    write_reports(one_result(clean_result()), report);
    EXPECT_TRUE(read_text(report).starts_with("<!DOCTYPE html>"));
}

// ---------------------------------------------------------------- streaming

std::size_t count_in_file(const fs::path& path, const std::string& part) {
    // Binary mode and blocks of 1 MiB: the file is searched piece by piece, without being held in
    // memory as a whole.
    std::ifstream in(path, std::ios::binary);
    std::string carry, chunk(1 << 20, '\0');
    std::size_t count = 0;
    // The last block is usually short, which makes read report failure although bytes arrived. The
    // test of gcount lets that block be searched as well.
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
        std::string window = carry + chunk.substr(0, static_cast<std::size_t>(in.gcount()));
        count += count_of(window, part);
        // Keeps one character less than the searched text, so a match split between two blocks is
        // found and a complete one is not counted again. For "abc" with a block ending in "ab",
        // the carried "ab" and a following "c" give the one match.
        std::size_t keep = std::min(window.size(), part.size() - 1);
        carry = window.substr(window.size() - keep);
    }
    return count;
}

// The highest memory use of the process so far, which Linux reports in KiB. It never goes down, so
// the difference of two readings is how far the work in between raised the peak.
long peak_kib() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(ReportStreaming, MillionSpooledFindingsAreWrittenWithoutGrowingMemory) {
    TempFolder folder;
    fs::path report = folder.path() / "duzy.html";
    // The growth is sent through a pipe because an exit status has room for just 8 bits.
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    int status = in_child([&] {
        model::FileResult result("/dane/duzy.xml");
        result.xml_valid = true;
        for (int i = 1; i <= 1000000; ++i) {
            testing::add_raw_finding(result, model::LEVEL_ERROR, "XSD", "NIEZGODNE_Z_XSD",
                                     "Komunikat numer " + std::to_string(i) + ".",
                                     {.line = i, .field_path = "Dziennik → KwotaOperacji", .field_value = "1,00"});
        }
        // A second long list, so that the table of reconciliations is covered by the memory check
        // too and not just the findings.
        for (int i = 1; i <= 100000; ++i) {
            result.add_reconciliation({.account = "K" + std::to_string(i),
                                       .test = "ZOiS / KontoZapis",
                                       .in_file = "1.00",
                                       .computed = "0",
                                       .difference = "1.00"});
        }
        auto results = one_result(std::move(result));
        // Read after all results are built, so their own memory is already part of the first value
        // and the difference belongs to the writing alone.
        long before = peak_kib();
        write_reports(results, report);
        long growth = peak_kib() - before;
        // A single long fits into the pipe's buffer, so the child can finish before the parent
        // starts to read.
        return ::write(pipe_fds[1], &growth, sizeof growth) == sizeof growth ? 0 : 3;
    });
    ::close(pipe_fds[1]);
    // The parent has just closed its own writing end. If the child died without sending anything,
    // read therefore returns 0 and the assertion fails instead of waiting forever.
    long growth_kib = -1;
    ASSERT_EQ(::read(pipe_fds[0], &growth_kib, sizeof growth_kib), static_cast<ssize_t>(sizeof growth_kib));
    ::close(pipe_fds[0]);
    ASSERT_EQ(status, 0);

    auto size = fs::file_size(report);
    // More than 200 MiB, over twelve times the 16 MiB of growth allowed below, so a writer that
    // kept the whole report in memory could not pass.
    EXPECT_GT(size, 200u << 20);
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine, so the peak means nothing there.
    EXPECT_LT(growth_kib, 16 * 1024) << "peak memory grew by " << growth_kib << " KiB for a report of " << size
                                     << " bytes";
#endif
    // One description cell for each finding, counted over the complete file; rows lost or doubled
    // anywhere change the number.
    EXPECT_EQ(count_in_file(report, "<td class=\"issue-description\">"), 1000000u);
    EXPECT_EQ(count_in_file(report, "<td>ZOiS / KontoZapis</td>"), 100000u);
    EXPECT_EQ(count_in_file(report, "Komunikat numer 1000000."), 1u);
    // Counts in headings are written without separators, unlike the file size, which is grouped by
    // thousands.
    EXPECT_EQ(count_in_file(report, "<h3>Uzgodnienia ZOiS - 100000 pozycji</h3>"), 1u);
    EXPECT_EQ(count_in_file(report, "W oknie programu pokazano 400 z 1000000 komunikatów. Ten raport zawiera wszystkie."),
              1u);
}

// ---------------------------------------------------------------- in a real browser

TEST(ReportBrowser, ChromiumShowsOneOverviewRowPerFileAndEveryLinkReachesItsTarget) {
    std::string chromium = testing::find_program({"chromium", "chromium-browser"});
    if (chromium.empty()) {
        // A missing browser is a failure and not a skip, so the check cannot drop out unnoticed.
        FAIL() << "chromium is not installed; scripts/install-deps.sh installs it (Debian package 'chromium')";
    }
    TempFolder folder;
    std::vector<model::FileResult> results = four_results();
    // A fifth file whose name, message and technical text contain markup or a line break, to see
    // that a real browser makes no element of them either.
    model::FileResult odd("/dane/a<b>&\"c'.xml");
    odd.xml_valid = true;
    testing::add_raw_finding(odd, model::LEVEL_WARNING, "PLIK", "KOD", "Uwaga <b>nie pogrubiona</b>",
                             {.technical = "techniczny\nopis"});
    results.push_back(std::move(odd));
    fs::path report = write_reports(results, folder.path() / "raport.html").at("html");

    testing::HeadlessChromium browser(chromium, folder.path() / "przegladarka");

    // Prints the document as Chromium holds it after parsing. It is then read again by Dom, so the
    // checks concern the browser's view of the report and not its source text.
    auto dumped = browser.open(report, {"--dump-dom"});
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    Dom dom(dumped.out);
    xmlNode* overview = by_id(dom.root(), "zestawienie");
    ASSERT_NE(overview, nullptr) << dumped.out.substr(0, 500);
    auto bodies = descendants(overview, "tbody");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(children_named(bodies[0], "tr").size(), results.size());

    std::size_t links = 0;
    for (xmlNode* link : descendants(dom.root(), "a")) {
        std::string href = attribute(link, "href");
        // Every link must stay within the page; the rest after the "#" is looked up as an id.
        ASSERT_TRUE(href.starts_with("#")) << href;
        EXPECT_NE(by_id(dom.root(), href.substr(1)), nullptr) << href;
        ++links;
    }
    // Five files with three links each make 15.
    EXPECT_EQ(links, 3 * results.size());  // one in the summary, one in the overview and one back link per file
    EXPECT_EQ(text_of(descendants(overview, "a").back()), "a<b>&\"c'.xml");
    EXPECT_TRUE(descendants(dom.root(), "b").empty());

    // Lies beside the program's binary and not in the temporary folder, so the picture is still
    // there after the test.
    fs::path screenshots = fs::path(VELTRONA_BINARY).parent_path() / "screenshots";
    fs::create_directories(screenshots);
    fs::path picture = screenshots / "report.png";
    // Removes a picture from an earlier run; otherwise the check that the file exists could pass
    // without a new one having been taken.
    fs::remove(picture);
    auto shot = browser.open(report, {"--screenshot=" + picture.string(), "--window-size=1280,2400"});
    ASSERT_EQ(shot.status, 0) << shot.err;
    ASSERT_TRUE(fs::exists(picture));
    // The eight bytes every PNG file starts with. Together with the minimum size below, this rules
    // out an empty or broken file; what the picture shows is not checked.
    EXPECT_TRUE(read_text(picture).starts_with("\x89PNG\r\n\x1a\n"));
    EXPECT_GT(fs::file_size(picture), 10000u);
}

}  // namespace
}  // namespace veltrona::outputs
