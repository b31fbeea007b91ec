// The report as Chromium lays it out on a narrow screen and prints it to PDF.
#include "outputs/report.h"
#include "pipeline/pipeline.h"

#include "support/files.h"
#include "support/headless_chromium.h"
#include "support/raw_finding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>

namespace veltrona::outputs {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::TempFolder;

// Spaces, line breaks and form feeds all end a word, since the stream operator skips each of them.
// Text with nothing else in it gives an empty list.
std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::stringstream stream(text);
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

// The text without white space, so that a text wrapped on the page, even inside a long
// word, compares equal to the text it came from.
std::string unspaced(const std::string& text) {
    // Both sides of a comparison have to pass through here: an expected text that still has its
    // spaces cannot be found in a joined one.
    std::string joined;
    for (const auto& word : words_of(text)) joined += word;
    return joined;
}

// Counts without overlap, because the search goes on behind each match: "aa" is found twice in
// "aaaa", not three times. The part must not be empty, or the search would stay at one place and
// never end.
std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// Gives each test its own folder and browser. A test turns results into a report with write or
// examples_report, then reads it back either from the PDF through printed_text or from the page's
// DOM after a probe script has run in it.
class ReportInBrowser : public ::testing::Test {
protected:
    // A missing program fails the test instead of skipping it. FAIL returns from SetUp, and after
    // a fatal failure there the test body is not run, so no test reaches browser_ while it is
    // empty.
    void SetUp() override {
        std::string program = testing::find_program({"chromium", "chromium-browser"});
        if (program.empty()) FAIL() << "chromium is not installed; scripts/install-deps.sh installs it";
        // Looked for up front so that its absence is named here, not discovered later as a PDF
        // without the expected words.
        if (testing::find_program({"pdftotext"}).empty()) {
            FAIL() << "pdftotext is not installed; scripts/install-deps.sh installs it (Debian package 'poppler-utils')";
        }
        browser_.emplace(program, folder_.path() / "browser");
    }

    fs::path write(std::vector<model::FileResult> results) {
        return write_reports(results, folder_.path() / "raport.html").at("html");
    }

    // The report of the named examples, each validated against the official schema.
    fs::path examples_report(const std::vector<std::string>& names) {
        // The examples are copied under their own names and validated in the order given. The
        // tests rely on both, for instance when they look for "2. przyklad_z_bledami.xml" in the
        // summary.
        std::vector<model::FileResult> results;
        for (const auto& name : names) {
            const fs::path example = folder_.path() / name;
            testing::write_text(example, testing::example_text(name));
            results.push_back(pipeline::validate_file(example, testing::official_schema()));
        }
        return write(std::move(results));
    }

    std::string printed_text(const fs::path& page) {
        // The name is fixed, so a second print in the same test goes to the same path. Text of the
        // first must be taken before that, and a test that opens wydruk.pdf itself gets the latest
        // print.
        const fs::path pdf = folder_.path() / "wydruk.pdf";
        auto printed = browser_->print_to_pdf(page, pdf);
        // EXPECT is needed here because the ASSERT macros return without a value, which a function
        // returning a string cannot do. After a failed print the reading below is still tried.
        EXPECT_EQ(printed.status, 0) << printed.err;
        return testing::pdf_text(pdf);
    }

    // Declared before the browser, so it is destroyed after it: the browser's own folder lies
    // inside this one and must last as long as the browser does.
    TempFolder folder_;
    // Optional because the program's path is known only once SetUp has searched for it.
    std::optional<testing::HeadlessChromium> browser_;
};

TEST_F(ReportInBrowser, PrintShowsTheTechnicalMessagesOfClosedDetails) {
    // Long enough to wrap on paper, with quotes, braces and brackets that must come through as
    // plain text. The comparison ignores white space, so it does not matter where the lines break.
    const std::vector<std::string> technical = {
        "Element '{http://jpk.mf.gov.pl/wzor/2024/09/13/09131/}KwotaOperacji': 'abc' is not a valid value.",
        "Element 'S_12_1': [facet 'pattern'] The value '12,50' is not accepted by the pattern.",
        "Element 'Dziennik': Missing child element(s). Expected is ( DziennikKontoWn ).",
    };
    model::FileResult result("/dane/techniczne.xml", "/schematy/JPK_KR_PD.xsd");
    result.xml_valid = true;
    result.xsd_valid = false;
    for (std::size_t i = 0; i < technical.size(); ++i) {
        testing::add_raw_finding(result, model::LEVEL_ERROR, "XSD", "NIEZGODNE_Z_XSD",
                                 "Pole ma niepoprawną wartość nr " + std::to_string(i + 1) + ".",
                                 {.line = static_cast<long>(10 + i), .technical = technical[i]});
    }
    // The fourth finding has no technical message. The count at the end expects three labels, so a
    // label printed for this one as well would fail the test.
    testing::add_raw_finding(result, model::LEVEL_WARNING, "SPÓJNOŚĆ", "BRAK_CTRL", "Nie znaleziono sekcji Ctrl.");
    std::vector<model::FileResult> results;
    results.push_back(std::move(result));
    const fs::path report = write(std::move(results));

    const std::string text = unspaced(printed_text(report));
    // Exactly one of each: none would mean that the closed details stayed closed in print, two
    // that a message was printed both in the table and in another place.
    for (const auto& message : technical) EXPECT_EQ(count_of(text, unspaced(message)), 1u) << message << "\n---\n" << text;
    EXPECT_EQ(count_of(text, unspaced("Oryginalny komunikat techniczny")), technical.size());
}

// A report whose tables are wider than a narrow page: long file names, long values and
// many columns.
std::vector<model::FileResult> crowded_results() {
    // Three results for three outcomes: one that fails the schema, one validated without a schema,
    // and one that passes with a warning. Together they bring the different pills and levels onto
    // the page whose words are then measured.
    std::vector<model::FileResult> results;
    model::FileResult failed("/dane/ksiegi/2024/JPK_KR_PD_spolka_przykladowa_z_ograniczona_odpowiedzialnoscia_grudzien.xml",
                             "/schematy/JPK_KR_PD.xsd");
    failed.size_bytes = 98765432;
    failed.xml_valid = true;
    failed.xsd_valid = false;
    // Sixty-four characters, the length of a SHA-256 in hex, with no place to break. Like the
    // 90-digit NIP below, it widens the page unless the style lets it wrap inside the word.
    failed.schema_sha256 = std::string(64, 'f');
    failed.header = model::HeaderData{.DomyslnyKodWaluty = "PLN",
                               .KodUrzedu = "Przedsiębiorstwo Handlowo-Usługowe Przykładowa Spółka z ograniczoną "
                                            "odpowiedzialnością Spółka Komandytowo-Akcyjna",
                               .NIP = std::string(90, '7'),
                               .KodFormularza = "JPK_KR_PD"};
    failed.audit = model::AuditFigures{.pomiete_obroty = 2};
    failed.extra_figures = model::ExtraCheckFigures{.written = true, .sprawdzone_dzienniki = 4};
    // The control sums, the reconciliation and the tax summary get one row each, enough to bring
    // in their headings. The amounts agree with each other: 1234567890123.45 less 1234567890120.00
    // is the 3.45 given as the difference.
    failed.control_sums = {{"C_1", "1234567890123.45", "1234567890120.00", false}};
    failed.add_reconciliation({.account = "201-01-0001-0002",
                               .test = "BO + obroty narastajaco",
                               .field = "S_10-S_11",
                               .in_file = "1234567890123.45",
                               .computed = "1234567890120.00",
                               .difference = "3.45",
                               .line = 1234567});
    failed.tax_summary.push_back({.mark = "PD1",
                                  .rpd_field = "K_1",
                                  .accounts = 3,
                                  .net_turnover = "1234567890123.45",
                                  .rpd = "1234567890123.45",
                                  .comparison = "ORIENTACYJNE",
                                  .difference = "0.00"});
    // A value of 120 digits and a long path, neither with a space in it, press on the columns
    // beside them. Those columns hold the level words that must not be split.
    testing::add_raw_finding(failed, model::LEVEL_ERROR, "XSD", "NIEZGODNE_Z_XSD",
                             "Pole KwotaOperacji ma wartość, która nie jest kwotą z dwoma miejscami po przecinku.",
                             {.line = 1234567,
                              .column = 89,
                              .path = "/tns:JPK/tns:Dziennik[12345]/tns:KwotaOperacji",
                              .field_value = std::string(120, '9')});
    testing::add_raw_finding(failed, model::LEVEL_WARNING, "KONTROLE DODATKOWE", "NIEPELNA_KONTROLA_DODATKOWA",
                             "Nie ukonczono kontroli dodatkowych: RuntimeError: przerwano.");
    results.push_back(std::move(failed));

    // Has no schema path and leaves xsd_valid unset, which differs from setting it to false as the
    // first result does.
    model::FileResult without_xsd("/dane/bez_schematu_z_bardzo_dluga_nazwa_pliku_do_sprawdzenia_zawijania.xml");
    without_xsd.xml_valid = true;
    testing::add_raw_finding(without_xsd, model::LEVEL_WARNING, "SCHEMAT", "BEZ_XSD",
                             "Nie wykonano kontroli zgodnosci z XSD.");
    results.push_back(std::move(without_xsd));

    // Passes both validations, so the warning alone decides how this file is shown.
    model::FileResult warned("/dane/ostrzezenia.xml", "/schematy/JPK_KR_PD.xsd");
    warned.xml_valid = true;
    warned.xsd_valid = true;
    testing::add_raw_finding(warned, model::LEVEL_WARNING, "SPÓJNOŚĆ", "BRAK_CTRL", "Nie znaleziono sekcji Ctrl.");
    results.push_back(std::move(warned));
    return results;
}

// Marks every word of the table headings, header cells, pills and issue levels that the layout
// split over two lines; the list lands in <pre id="podzielone">, with the width of the whole
// page in its data-szerokosc attribute and the number of words looked at in data-sprawdzone.
constexpr const char* kSplitWordProbe = R"(<script>
(() => {
  const split = [];
  let checked = 0;
  const texts = [];
  for (const element of document.querySelectorAll('h3, th, .pill')) texts.push(...element.childNodes);
  for (const row of document.querySelectorAll('td.issue-description')) texts.push(row.parentElement.firstElementChild.firstChild);
  for (const node of texts) {
    if (node.nodeType !== Node.TEXT_NODE) continue;
    for (const word of node.data.matchAll(/\S+/g)) {
      const range = document.createRange();
      range.setStart(node, word.index);
      range.setEnd(node, word.index + word[0].length);
      const lines = new Set([...range.getClientRects()].filter(box => box.width > 0).map(box => Math.round(box.top)));
      ++checked;
      if (lines.size > 1) split.push(word[0]);
    }
  }
  const out = document.createElement('pre');
  out.id = 'podzielone';
  out.dataset.szerokosc = String(document.documentElement.scrollWidth);
  out.dataset.sprawdzone = String(checked);
  out.textContent = split.join(' ');
  document.body.append(out);
})();
</script>)";

// Measures the same report twice: on a narrow screen by asking the browser for the boxes of each
// word, and on paper, where no script can be asked, by looking for pieces of words in the PDF
// text.
TEST_F(ReportInBrowser, HeadingsKeysPillsAndLevelsStayWholeOnANarrowScreenAndInPrint) {
    const fs::path report = write(crowded_results());

    // On a screen 760 pixels wide, measured by the browser itself.
    const fs::path probed = folder_.path() / "raport_z_pomiarem.html";
    // The probe goes at the very end, so the report's elements already exist when it runs. It is
    // added to a copy; the report that is printed below stays without it.
    testing::write_text(probed, read_text(report) + kSplitWordProbe);
    auto dumped = browser_->open(probed, {"--window-size=760,1400", "--dump-dom"});
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    // Stops right at the opening quote of the width, so the rest of the output begins with the
    // number itself. This depends on the probe setting the id first and the width second, the
    // order in which the attributes are written out.
    const std::string marker = "<pre id=\"podzielone\" data-szerokosc=\"";
    auto at = dumped.out.find(marker);
    ASSERT_NE(at, std::string::npos) << dumped.out.substr(0, 300);
    const std::string probe = dumped.out.substr(at + marker.size());
    // stoi reads the leading digits and stops at the quote: a text beginning 742" gives 742. A
    // page wider than the window means that some value did not wrap.
    EXPECT_LE(std::stoi(probe), 760) << "long values must wrap within the page";
    // Seventeen is the length of the attribute's name with its equals sign and quote. The count
    // guards the next check: if the selectors matched nothing, the list of split words would be
    // empty too and the test would pass for no reason.
    EXPECT_GT(std::stoi(probe.substr(probe.find("data-sprawdzone=\"") + 17)), 60);
    // The first quote followed by a closing bracket ends the opening tag, two characters before
    // the list. What lies between it and the closing tag is the list, and it must be empty.
    const std::string split = probe.substr(probe.find("\">") + 2, probe.find("</pre>") - probe.find("\">") - 2);
    EXPECT_EQ(split, "");

    // On paper: a word split over two lines reaches the text as two pieces.
    const std::vector<std::string> printed = words_of(printed_text(report));
    const std::vector<std::string> whole = {"BŁĄD", "OSTRZEŻENIA", "BEZ", "XSD", "Błędy", "Ostrzeżenia", "Uzgodnienia",
                                            "DomyslnyKodWaluty", "KodFormularza", "Wyliczono", "Zgodność", "Różnica",
                                            "Porównanie", "OSTRZEŻENIE"};
    // Two conditions for each word. It must occur whole at least once, and no printed word may be
    // a mere beginning of it, since one whole occurrence could hide a broken one elsewhere. A
    // printed "Porówn" would fail for "Porównanie". Pieces under three bytes are ignored, so the
    // three-letter BEZ and XSD get only the first test.
    for (const auto& token : whole) {
        EXPECT_NE(std::find(printed.begin(), printed.end(), token), printed.end()) << token;
        for (const auto& word : printed) {
            EXPECT_FALSE(word.size() >= 3 && word.size() < token.size() && token.starts_with(word))
                << word << " is the start of " << token << " alone";
        }
    }
}

// Lists, for every excerpt, whether it is closed, then opens it and gives its lines, the
// marked line and the marked value, in <pre id="fragmenty">, one excerpt a line, fields
// separated by " ¦ " (the browser's text, so escaping shows as what a reader sees).
constexpr const char* kExcerptProbe = R"(<script>
(() => {
  const rows = [];
  for (const pre of document.querySelectorAll('pre.excerpt')) {
    const details = pre.closest('details');
    const closed = !details.open;
    details.open = true;
    const lines = [...pre.querySelectorAll('.line')].map(line => line.textContent).join(' / ');
    const hit = pre.querySelector('.hit');
    const mark = pre.querySelector('mark');
    rows.push([closed ? 'zamkniety' : 'otwarty', details.querySelector('summary').textContent, lines,
               hit ? hit.textContent : '', mark ? mark.textContent : ''].join(' ¦ '));
  }
  const out = document.createElement('pre');
  out.id = 'fragmenty';
  out.textContent = rows.join('\n');
  document.body.append(out);
})();
</script>)";

// The rows the probe wrote, as the browser has them.
std::vector<std::string> excerpt_rows(testing::HeadlessChromium& browser, const fs::path& report,
                                      const fs::path& probed) {
    testing::write_text(probed, read_text(report) + kExcerptProbe);
    auto dumped = browser.open(probed, {"--dump-dom"});
    EXPECT_EQ(dumped.status, 0) << dumped.err;
    // Finds the element and not the script that made it, because the script names the id without
    // writing out the tag. With no such element the list comes back empty, and the callers check
    // its size before they use a row.
    const auto start = dumped.out.find("<pre id=\"fragmenty\">");
    if (start == std::string::npos) return {};
    const auto from = start + std::string("<pre id=\"fragmenty\">").size();
    // The first closing tag is the right one, since a bracket inside the text is escaped in the
    // dump. Below, the ampersand is restored last: done first, a text that really reads &lt; would
    // be unescaped twice and become a bracket.
    std::string text = dumped.out.substr(from, dumped.out.find("</pre>", from) - from);
    // --dump-dom serialises the text again: undo its three escapes.
    for (const auto& [escaped, plain] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
        for (auto at = text.find(escaped); at != std::string::npos; at = text.find(escaped, at + 1))
            text.replace(at, std::string(escaped).size(), plain);
    std::vector<std::string> rows;
    std::stringstream lines(text);
    for (std::string row; std::getline(lines, row);) rows.push_back(row);
    return rows;
}

TEST_F(ReportInBrowser, TheExampleWithErrorsShowsItsLinesClosedUntilOpenedAndOnPaper) {
    const fs::path report = examples_report({"przyklad_z_bledami.xml"});

    const auto rows = excerpt_rows(*browser_, report, folder_.path() / "z_sonda.html");
    // Must stop the test here, as the next check reads the first row.
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[0],
              "zamkniety ¦ Fragment pliku (wiersze 25–27) ¦ 25    <tns:IdentyfikatorPodmiotu> / "
              "26      <etd:NIP>123456789</etd:NIP> / 27      <etd:PelnaNazwa>Drukarnia Wisła Sp. z o.o."
              "</etd:PelnaNazwa> ¦ 26      <etd:NIP>123456789</etd:NIP> ¦ 123456789");
    for (const auto& row : rows) EXPECT_TRUE(row.starts_with("zamkniety ¦ Fragment pliku (wiersz")) << row;

    // Printed, every excerpt is open, each line beside its number.
    const std::string printed = unspaced(printed_text(report));
    // As many excerpts on paper as the browser found on the page, so none is lost in print and
    // none is printed twice.
    EXPECT_EQ(count_of(printed, unspaced("Fragment pliku")), rows.size());
    // Reads the PDF that printed_text has just written, so it has to come after that call. The
    // layout form of the text is used because the line number and the line must be found side by
    // side.
    const std::string laid_out = unspaced(testing::pdf_layout_text(folder_.path() / "wydruk.pdf"));
    EXPECT_NE(laid_out.find(unspaced("26 <etd:NIP>123456789</etd:NIP>")), std::string::npos) << laid_out;
}

TEST_F(ReportInBrowser, HostileLinesStayText) {
    // Markup, a Tcl command and a control character on the line of a finding.
    const fs::path hostile = folder_.path() / "wrogi.xml";
    testing::write_text(hostile, "<a>\n<b><![CDATA[</script><script>document.title='x'</script>[exec rm]]]></c>\n</a>\n");
    std::vector<model::FileResult> results;
    results.push_back(pipeline::validate_file(hostile, std::nullopt));
    const fs::path report = write(std::move(results));
    const auto rows = excerpt_rows(*browser_, report, folder_.path() / "wrogi_sonda.html");
    ASSERT_FALSE(rows.empty());
    EXPECT_NE(rows[0].find("2<b><![CDATA[</script><script>document.title='x'</script>[exec rm]]]></c>"),
              std::string::npos)
        << rows[0];
    // Looks at the source of the report, where the same line must stand in escaped form.
    EXPECT_EQ(read_text(report).find("<script>document"), std::string::npos);
}

// The pages of a PDF's text, as pdftotext separates them.
std::vector<std::string> pages_of(const std::string& text) {
    // A page is what stands before a form feed, so "a\fb\f" gives two pages. Anything behind the
    // last form feed is dropped, and text without one gives no pages.
    std::vector<std::string> pages;
    std::size_t from = 0;
    for (auto at = text.find('\f'); at != std::string::npos; from = at + 1, at = text.find('\f', from)) {
        pages.push_back(text.substr(from, at - from));
    }
    return pages;
}

model::FileResult paper_result(const std::string& name, const std::string& nip, int findings) {
    model::FileResult result("/dane/" + name, "/schematy/JPK_KR_PD.xsd");
    result.xml_valid = true;
    result.xsd_valid = false;
    result.header = model::HeaderData{.DataOd = "2024-01-01", .DataDo = "2024-12-31", .NIP = nip};
    for (int i = 1; i <= findings; ++i) {
        testing::add_raw_finding(result, model::LEVEL_ERROR, "XSD", "NIEZGODNE_Z_XSD",
                                 "Zła kwota nr " + std::to_string(i) + " w pliku " + name + ".",
                                 {.line = 100 + i, .technical = "techniczny opis " + std::to_string(i) + " " + name});
    }
    testing::add_raw_finding(result, model::LEVEL_WARNING, "SPÓJNOŚĆ", "BRAK_CTRL", "Nie znaleziono sekcji Ctrl.");
    return result;
}

TEST_F(ReportInBrowser, EachFileHasItsOwnPagesUnderItsHeaderWithItsFindingsGroupedByCode) {
    std::vector<model::FileResult> results;
    // Sixty errors go past the 50 that are printed in full under one code, while the second file's
    // three stay below it.
    results.push_back(paper_result("pierwszy.xml", "5260250274", 60));
    results.push_back(paper_result("drugi.xml", "6772314807", 3));
    const fs::path report = write(std::move(results));
    const std::vector<std::string> pages = pages_of(printed_text(report));
    ASSERT_GT(pages.size(), 3u);

    const std::string first_header = unspaced("pierwszy.xml · NIP 5260250274 · 01.01.2024 – 31.12.2024");
    const std::string second_header = unspaced("drugi.xml · NIP 6772314807 · 01.01.2024 – 31.12.2024");
    std::vector<std::string> headers;  // which file's header each page carries: "1", "2" or "-"
    for (const auto& page : pages) {
        const std::string text = unspaced(page);
        // The header sits in the top margin, so it is the first text of a page. A file name
        // further down, as in the overview of files, does not count.
        headers.push_back(text.starts_with(first_header) ? "1" : text.starts_with(second_header) ? "2" : "-");
    }
    // The summary and the overview come first, without a file's header; then each file from
    // the top of a page of its own, every one of its pages under its header.
    const auto first = std::find(headers.begin(), headers.end(), "1") - headers.begin();
    const auto second = std::find(headers.begin(), headers.end(), "2") - headers.begin();
    // A header that no page carries gives the number of pages as its index. Then first could not
    // be less than second, so the test stops before it reads pages[first].
    ASSERT_LT(first, second) << ::testing::PrintToString(headers);
    // With first = 1 and second = 4, page 1 has no header, pages 2 to 4 belong to the first file
    // and the rest to the second. A page out of turn fails with its number.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::string expected = static_cast<long>(i) < first ? "-" : static_cast<long>(i) < second ? "1" : "2";
        EXPECT_EQ(headers[i], expected) << "page " << i + 1 << ": " << pages[i].substr(0, 200);
    }
    EXPECT_NE(unspaced(pages[first]).find(unspaced("1. pierwszy.xml")), std::string::npos) << pages[first];
    EXPECT_NE(unspaced(pages[second]).find(unspaced("2. drugi.xml")), std::string::npos) << pages[second];
    // The full stop after the name is how the messages of paper_result end, so this looks for
    // findings of the first file that ran over onto the second one's page.
    EXPECT_EQ(unspaced(pages[second]).find(unspaced("pierwszy.xml.")), std::string::npos) << pages[second];
    EXPECT_NE(unspaced(pages.back()).find(unspaced("Strona " + std::to_string(pages.size()) + " z " +
                                                   std::to_string(pages.size()))),
              std::string::npos);

    // Grouped by code: the code's count by level, its first 50 findings whole, then the lines
    // of the rest; the table's own rows stay off the paper.
    std::string text;
    // Pages are joined with nothing between them, but each brings its header and footer along. A
    // line cut by a page break is therefore not found, and the counts below also show that these
    // lines stay in one piece.
    for (const auto& page : pages) text += unspaced(page);
    EXPECT_EQ(count_of(text, unspaced("NIEZGODNE_Z_XSD · XSD · 60 błędów")), 1u);
    EXPECT_EQ(count_of(text, unspaced("NIEZGODNE_Z_XSD · XSD · 3 błędy")), 1u);
    // One warning in each of the two files, hence two.
    EXPECT_EQ(count_of(text, unspaced("BRAK_CTRL · SPÓJNOŚĆ · 1 ostrzeżenie")), 2u);
    // Number 50 is the last printed in full, with its technical message; number 51 appears only as
    // a line number.
    EXPECT_EQ(count_of(text, unspaced("Zła kwota nr 50 w pliku pierwszy.xml.")), 1u);
    EXPECT_EQ(count_of(text, unspaced("techniczny opis 50 pierwszy.xml")), 1u);
    EXPECT_EQ(count_of(text, unspaced("Zła kwota nr 51 w pliku pierwszy.xml.")), 0u);
    EXPECT_EQ(count_of(text, unspaced("Dalsze 10 ustaleń z tym kodem, w wierszach: 151, 152, 153, 154, 155, 156, 157, "
                                      "158, 159, 160.")),
              1u);
    // A column heading of the table and the label of the print option belong to the screen only.
    EXPECT_EQ(count_of(text, unspaced("Poziom / kod")), 0u);
    EXPECT_EQ(count_of(text, unspaced("Drukuj szczegóły techniczne i wiersze XML")), 0u);
}

TEST_F(ReportInBrowser, AClientsCopyLeavesTheTechnicalMessagesAndTheFilesLinesOffThePaper) {
    const fs::path report = examples_report({"przyklad_z_bledami.xml"});
    const std::string html = read_text(report);
    const std::string ticked = "<input type=\"checkbox\" id=\"drukuj-szczegoly\" checked>";
    // The replacement below needs the ticked box to be there, and exactly once: otherwise find
    // gives no position, or the wrong box might be changed.
    ASSERT_EQ(count_of(html, ticked), 1u);

    // Read before the copy is printed, because both prints go to the same PDF path.
    const std::string full = unspaced(printed_text(report));
    const fs::path copy = folder_.path() / "kopia_dla_klienta.html";
    std::string unticked = html;
    // Each print loads the page afresh, so the option is changed in the markup itself. Nothing
    // else differs between the two reports.
    unticked.replace(unticked.find(ticked), ticked.size(), "<input type=\"checkbox\" id=\"drukuj-szczegoly\">");
    testing::write_text(copy, unticked);
    const std::string client = unspaced(printed_text(copy));

    // Each text is first looked for in the full print. Without that, a misspelt expectation would
    // be missing from the client's copy as well and would seem to pass.
    for (const std::string part : {"Oryginalny komunikat techniczny", "Fragment pliku (wiersze 25–27)",
                                   "[facet 'pattern'] The value '123456789'", "<etd:NIP>123456789</etd:NIP>"}) {
        EXPECT_NE(full.find(unspaced(part)), std::string::npos) << part;
        EXPECT_EQ(client.find(unspaced(part)), std::string::npos) << part;
    }
    // What a client still needs: the plain message, the count for each code and the name of the
    // taxpayer.
    for (const std::string part : {"NIP ma 9 cyfr zamiast wymaganych 10.", "NIEZGODNE_Z_XSD · XSD · 5 błędów",
                                   "Drukarnia Wisła Sp. z o.o., NIP 123456789"}) {
        EXPECT_NE(full.find(unspaced(part)), std::string::npos) << part;
        EXPECT_NE(client.find(unspaced(part)), std::string::npos) << part;
    }
}

TEST_F(ReportInBrowser, TheSummaryOfTheExamplesReadsInTheBrowser) {
    const fs::path report = examples_report({"przyklad_poprawny.xml", "przyklad_z_bledami.xml"});
    const std::string text = unspaced(printed_text(report));
    // The summary is what comes before the heading of the file overview. Cutting there keeps a
    // text that stands only in a later section from satisfying the checks.
    const auto summary_end = text.find(unspaced("Zestawienie plików"));
    ASSERT_NE(summary_end, std::string::npos);
    const std::string summary = text.substr(0, summary_end);
    // Splits the summary between the two files. They share the period and the tax office, so
    // without the split one file's lines could stand in for the other's.
    const auto second = summary.find(unspaced("2. przyklad_z_bledami.xml"));
    ASSERT_NE(second, std::string::npos) << summary;
    const std::string correct = summary.substr(0, second);
    const std::string with_errors = summary.substr(second);
    // The dates are expected in day-first form and the office as its name followed by the code
    // 1228.
    for (const std::string part : {"1. przyklad_poprawny.xml",
                                   "Plik jest zgodny ze schematem, a kontrole nie wykazały nieprawidłowości.",
                                   "Podatnik Drukarnia Wisła Sp. z o.o., NIP 6772314807", "Okres 01.01.2024 – 31.12.2024",
                                   "Urząd skarbowy DRUGI URZĄD SKARBOWY KRAKÓW (1228)",
                                   "Cel złożenia złożenie JPK po raz pierwszy", "Obroty dziennika 36 900,00 zł"}) {
        EXPECT_NE(correct.find(unspaced(part)), std::string::npos) << part << "\n---\n" << correct;
    }
    // This file's NIP has nine digits and is still shown as it stands in the file. The findings by
    // category are expected in this part, beside the verdict that counts 10 errors.
    for (const std::string part :
         {"Plik jest niezgodny ze schematem XSD i przed wysłaniem wymaga poprawienia: 10 błędów.",
          "Podatnik Drukarnia Wisła Sp. z o.o., NIP 123456789", "Okres 01.01.2024 – 31.12.2024",
          "Urząd skarbowy DRUGI URZĄD SKARBOWY KRAKÓW (1228)", "Ustalenia według kategorii"}) {
        EXPECT_NE(with_errors.find(unspaced(part)), std::string::npos) << part << "\n---\n" << with_errors;
    }
}

}  // namespace
}  // namespace veltrona::outputs
