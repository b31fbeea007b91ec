/*
 * Checks two steps that fill a FileResult: extract_header, which reads header fields from parsed
 * XML, and check_periods, which judges the dates of a header already in the result. The first is
 * run from XML text and its fields are compared as ordered key and value pairs; the second starts
 * from a header built directly from pairs, so no XML is involved. Findings are flattened to one
 * string each and compared as whole lists, so a missing, extra, reworded or reordered finding
 * fails a case. The last test covers decimal_value alone, which needs no result.
 */
#include "support/result_fields.h"
#include "core/header_checks.h"

#include "platform/xml.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace veltrona::core {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// One finding as "level | area | code | message | line" for readable comparisons.
std::string describe(const model::Issue& issue) {
    // A finding without a line number ends in "-", so an absent line can't be mistaken for a
    // number.
    return model::level_text(issue.level) + " | " + issue.category + " | " + issue.code + " | " + issue.message + " | " +
           (issue.line ? std::to_string(*issue.line) : "-");
}

// Keeps the order in which the findings stand in the result; an empty list means that the check
// found nothing.
std::vector<std::string> describe_all(const model::FileResult& result) {
    std::vector<std::string> lines;
    for (const model::Issue& issue : result.issues) lines.push_back(describe(issue));
    return lines;
}

// Expected text of an error from the period check. The trailing "-" is part of the expectation:
// these findings carry no line number. Warnings have another level and are written out in full in
// the cases.
std::string error(const std::string& code, const std::string& message) {
    return "BŁĄD | OKRES | " + code + " | " + message + " | -";
}

// Goes through the JSON form of the metadata, so the comparison covers which keys are present as
// well as their order. That order isn't alphabetical: DataOd is expected before DataDo.
Fields metadata_of(const model::FileResult& result) {
    Fields fields;
    const model::Json metadata = veltrona::testing::metadata_json(result);
    for (const auto& [key, value] : metadata.items()) fields.emplace_back(key, value.get<std::string>());
    return fields;
}

// Parses the text and returns the metadata read from it. A fixture that doesn't parse is reported
// here with its text, and the empty list returned then also differs from the expected list, since
// each case expects at least NIP.
Fields extract(const std::string& xml) {
    platform::XmlParseOutcome parsed = platform::parse_xml_memory(xml);
    if (!parsed.document) {
        ADD_FAILURE() << "fixture does not parse: " << xml;
        return {};
    }
    model::FileResult result("a.xml");
    // The result starts with values left from another document, so extraction must replace the
    // header and not merge into it. Where a case has no DataOd, 1999-01-01 must be gone, and a
    // missing NIP must come out as "" and not as the old text.
    result.header = model::HeaderData{.DataOd = "1999-01-01", .NIP = "from an earlier document"};
    // The tree copy is a temporary that lives until the end of this statement. The metadata is
    // read only afterwards, so the header must not depend on the tree.
    extract_header(platform::XmlTreeCopy(xmlDocGetRootElement(parsed.document.get())).top(), result);
    return metadata_of(result);
}

TEST(HeaderChecksMetadata, ReadsHeaderFieldsByLocalNameInTableOrder) {
    struct Case {
        const char* name;
        std::string xml;
        Fields expected;
    };
    // Blank fields are dropped, with exceptions: NIP is listed even when nothing was found, and
    // KodFormularza and wersjaSchemy are both listed, possibly empty, once the KodFormularza
    // element is a direct child of Naglowek. Trimming also removes no-break spaces (C2 A0), but
    // the attribute keeps its blanks: " 1-1 " stays " 1-1 ". In the first case WariantFormularza
    // precedes DataOd in the XML yet follows KodUrzedu in the result, which shows that document
    // order doesn't matter.
    const std::vector<Case> cases = {
        {"prefixed elements, values trimmed, blank fields left out, attribute unchanged",
         "<tns:JPK xmlns:tns=\"http://jpk.mf.gov.pl/wzor/2024/09/04/09041/\"><tns:Naglowek>"
         "<tns:KodFormularza kodSystemowy=\"JPK_KR_PD (1)\" wersjaSchemy=\" 1-1 \">\n JPK_KR_PD </tns:KodFormularza>"
         "<tns:WariantFormularza>1</tns:WariantFormularza><tns:CelZlozenia>  </tns:CelZlozenia>"
         "<tns:DataOd>\t2024-01-01\n</tns:DataOd><tns:DataDo>2024-12-31</tns:DataDo>"
         "<tns:RokDataOd>2024-01-01</tns:RokDataOd><tns:RokDataDo>2024-12-31</tns:RokDataDo>"
         "<tns:RokPdDataOd>\xC2\xA0\xC2\xA0</tns:RokPdDataOd><tns:RokPdDataDo/>"
         "<tns:DomyslnyKodWaluty>PLN</tns:DomyslnyKodWaluty><tns:KodUrzedu>1471</tns:KodUrzedu></tns:Naglowek>"
         "<tns:Podmiot1><tns:IdentyfikatorPodmiotu><tns:NIP> 5260250274 </tns:NIP></tns:IdentyfikatorPodmiotu>"
         "</tns:Podmiot1></tns:JPK>",
         {{"DataOd", "2024-01-01"},
          {"DataDo", "2024-12-31"},
          {"RokDataOd", "2024-01-01"},
          {"RokDataDo", "2024-12-31"},
          {"DomyslnyKodWaluty", "PLN"},
          {"KodUrzedu", "1471"},
          {"WariantFormularza", "1"},
          {"NIP", "5260250274"},
          {"KodFormularza", "JPK_KR_PD"},
          {"wersjaSchemy", " 1-1 "}}},
        {"foreign namespace, no Podmiot1, KodFormularza empty and without attribute",
         "<JPK xmlns=\"urn:somewhere-else\"><Naglowek><KodFormularza/><RokPdDataDo>2024-12-31</RokPdDataDo>"
         "</Naglowek></JPK>",
         {{"RokPdDataDo", "2024-12-31"}, {"NIP", ""}, {"KodFormularza", ""}, {"wersjaSchemy", ""}}},
        {"only direct children count: fields nested one level too deep are not read",
         "<JPK><Naglowek><Inne><DataOd>2024-01-01</DataOd><KodFormularza>X</KodFormularza></Inne></Naglowek>"
         "<Podmiot1><NIP>5260250274</NIP></Podmiot1><DataDo>2024-12-31</DataDo></JPK>",
         {{"NIP", ""}}},
        {"first of repeated fields, text before the first child element",
         "<JPK><Naglowek><KodUrzedu>1471<Uwaga>x</Uwaga>0</KodUrzedu><KodUrzedu>9999</KodUrzedu></Naglowek>"
         "<Podmiot1><IdentyfikatorPodmiotu><NIP>\xC2\xA0</NIP></IdentyfikatorPodmiotu></Podmiot1></JPK>",
         {{"KodUrzedu", "1471"}, {"NIP", ""}}},
    };
    for (const Case& c : cases) EXPECT_EQ(extract(c.xml), c.expected) << c.name;
}

// Runs the period check on a header made from the given pairs. Fields not named in the pairs are
// simply not passed on, which is how a case expresses an absent date.
model::FileResult periods_checked(const Fields& fields) {
    model::FileResult result("a.xml");
    model::Json given = model::Json::object();
    for (const auto& [key, value] : fields) given[key] = value;
    result.header = veltrona::testing::header_of(given);
    check_periods(result);
    return result;
}

// DataDo is fixed at a valid day later than each valid DataOd here, and no year is given. The pair
// is thus complete and in order, and any finding can come only from the form of DataOd.
TEST(HeaderChecksPeriods, DateFormatAndCalendar) {
    struct Case {
        std::string value;
        std::vector<std::string> expected;  // findings for DataOd=value, DataDo=2030-12-31
    };
    const std::string shape = "NIEPOPRAWNA_DATA_OKRESU";
    const std::vector<Case> cases = {
        {"2024-02-29", {}},
        {"2000-02-29", {}},
        {"0001-01-01", {}},
        {"2024-02-30", {error(shape, "DataOd: nieistniejąca data '2024-02-30'.")}},
        {"2023-02-29", {error(shape, "DataOd: nieistniejąca data '2023-02-29'.")}},
        {"1900-02-29", {error(shape, "DataOd: nieistniejąca data '1900-02-29'.")}},
        {"0000-01-01", {error(shape, "DataOd: nieistniejąca data '0000-01-01'.")}},
        {"2024-13-01", {error(shape, "DataOd: nieistniejąca data '2024-13-01'.")}},
        {"2024-04-31", {error(shape, "DataOd: nieistniejąca data '2024-04-31'.")}},
        {"2024-01-00", {error(shape, "DataOd: nieistniejąca data '2024-01-00'.")}},
        {"2024-2-01", {error(shape, "DataOd: wartość '2024-2-01' nie jest datą w formacie RRRR-MM-DD.")}},
        {"2024-01-01Z", {error(shape, "DataOd: wartość '2024-01-01Z' nie jest datą w formacie RRRR-MM-DD.")}},
        {"2024-01-01T00:00:00",
         {error(shape, "DataOd: wartość '2024-01-01T00:00:00' nie jest datą w formacie RRRR-MM-DD.")}},
        {"2024/01/01", {error(shape, "DataOd: wartość '2024/01/01' nie jest datą w formacie RRRR-MM-DD.")}},
        {"+024-01-01", {error(shape, "DataOd: wartość '+024-01-01' nie jest datą w formacie RRRR-MM-DD.")}},
        // Full-width digits are digits to Unicode, but not to this check.
        {"\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x94-01-01",
         {error(shape, "DataOd: wartość '\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x94-01-01' nie jest datą w "
                       "formacie RRRR-MM-DD.")}},
        {"2024-01-01\xE2\x80\x8B",
         {error(shape, "DataOd: wartość '2024-01-01\\u200b' nie jest datą w formacie RRRR-MM-DD.")}},
        {"it's", {error(shape, "DataOd: wartość \"it's\" nie jest datą w formacie RRRR-MM-DD.")}},
    };
    for (const Case& c : cases) {
        model::FileResult result = periods_checked({{"DataOd", c.value}, {"DataDo", "2030-12-31"}});
        // A bad DataOd must give exactly one finding, with no later complaint about order or
        // completeness.
        EXPECT_EQ(describe_all(result), c.expected) << c.value;
    }
}

TEST(HeaderChecksPeriods, FindingsAndTheirOrder) {
    struct Case {
        const char* name;
        Fields metadata;
        std::vector<std::string> expected;
    };
    const std::string tax_differs =
        "OSTRZEŻENIE | OKRES | ROK_PODATKOWY_INNY_NIZ_OBROTOWY | Rok podatkowy (2024-01-01 - 2024-12-30) różni "
        "się od roku obrotowego (2024-01-01 - 2024-12-31). Może to być prawidłowe; zweryfikuj przyjęty rok "
        "podatkowy i podstawę jego odmiennego okresu. | -";
    // Completeness goes by presence, not validity: a lone malformed date gives two findings, while
    // two bad dates in a pair give no completeness error. Comparisons need usable dates on both
    // sides, so 2024-06-31 silences everything about the financial year, yet the file period is
    // still held against the tax year. Equal first and last days are allowed. The inverted period
    // 2024-12-31 to 2024-01-01 lies outside 2025 but within tax year 2024, hence a single
    // POZA_ROKIEM.
    const std::vector<Case> cases = {
        {"no dates at all", {{"NIP", ""}, {"KodUrzedu", "1471"}}, {}},
        {"consistent header, a one-day file period",
         {{"DataOd", "2024-03-31"}, {"DataDo", "2024-03-31"}, {"RokDataOd", "2024-01-01"},
          {"RokDataDo", "2024-12-31"}, {"RokPdDataOd", "2024-01-01"}, {"RokPdDataDo", "2024-12-31"}},
         {}},
        {"first day without last day: completeness only, no containment",
         {{"DataOd", "2024-01-01"}, {"RokDataOd", "2025-01-01"}, {"RokDataDo", "2025-12-31"}},
         {error("NIEPELNY_ZAKRES_DAT", "Okres pliku: pola DataOd i DataDo muszą być podane razem.")}},
        {"last day alone and malformed",
         {{"RokPdDataDo", "31.12.2024"}},
         {error("NIEPOPRAWNA_DATA_OKRESU", "RokPdDataDo: wartość '31.12.2024' nie jest datą w formacie RRRR-MM-DD."),
          error("NIEPELNY_ZAKRES_DAT", "Rok podatkowy: pola RokPdDataOd i RokPdDataDo muszą być podane razem.")}},
        {"empty values count as absent",
         {{"DataOd", ""}, {"DataDo", ""}, {"RokDataOd", ""}, {"RokDataDo", "2024-12-31"}},
         {error("NIEPELNY_ZAKRES_DAT", "Rok obrotowy: pola RokDataOd i RokDataDo muszą być podane razem.")}},
        {"findings follow the steps: file period, financial year, tax year",
         {{"RokPdDataOd", "2024-01-01"}, {"RokPdDataDo", "2023-12-31"}, {"RokDataOd", "2024-01-01"},
          {"DataDo", "2024-13-01"}, {"DataOd", "x"}},
         {error("NIEPOPRAWNA_DATA_OKRESU", "DataOd: wartość 'x' nie jest datą w formacie RRRR-MM-DD."),
          error("NIEPOPRAWNA_DATA_OKRESU", "DataDo: nieistniejąca data '2024-13-01'."),
          error("NIEPELNY_ZAKRES_DAT", "Rok obrotowy: pola RokDataOd i RokDataDo muszą być podane razem."),
          error("OD_PO", "Rok podatkowy: data od (2024-01-01) jest późniejsza niż data do (2023-12-31).")}},
        {"file period beyond the financial year",
         {{"DataOd", "2024-01-01"}, {"DataDo", "2024-12-31"}, {"RokDataOd", "2024-01-01"},
          {"RokDataDo", "2024-06-30"}},
         {error("POZA_ROKIEM", "Okres pliku DataOd=2024-01-01, DataDo=2024-12-31 wykracza poza roku obrotowym: od "
                               "2024-01-01 do 2024-06-30. Zakresy musza byc zgodne.")}},
        {"an inverted file period is still compared with both years",
         {{"DataOd", "2024-12-31"}, {"DataDo", "2024-01-01"}, {"RokDataOd", "2025-01-01"},
          {"RokDataDo", "2025-12-31"}, {"RokPdDataOd", "2024-01-01"}, {"RokPdDataDo", "2024-12-31"}},
         {error("OD_PO", "Okres pliku: data od (2024-12-31) jest późniejsza niż data do (2024-01-01)."),
          error("POZA_ROKIEM", "Okres pliku DataOd=2024-12-31, DataDo=2024-01-01 wykracza poza roku obrotowym: od "
                               "2025-01-01 do 2025-12-31. Zakresy musza byc zgodne."),
          "OSTRZEŻENIE | OKRES | ROK_PODATKOWY_INNY_NIZ_OBROTOWY | Rok podatkowy (2024-01-01 - 2024-12-31) różni "
          "się od roku obrotowego (2025-01-01 - 2025-12-31). Może to być prawidłowe; zweryfikuj przyjęty rok "
          "podatkowy i podstawę jego odmiennego okresu. | -"}},
        {"beyond both years: financial year first, then tax year, then the differing years",
         {{"DataOd", "2024-01-01"}, {"DataDo", "2024-12-31"}, {"RokDataOd", "2024-01-01"},
          {"RokDataDo", "2024-06-30"}, {"RokPdDataOd", "2024-07-01"}, {"RokPdDataDo", "2025-06-30"}},
         {error("POZA_ROKIEM", "Okres pliku DataOd=2024-01-01, DataDo=2024-12-31 wykracza poza roku obrotowym: od "
                               "2024-01-01 do 2024-06-30. Zakresy musza byc zgodne."),
          error("POZA_ROKIEM", "Okres pliku DataOd=2024-01-01, DataDo=2024-12-31 wykracza poza roku podatkowym: od "
                               "2024-07-01 do 2025-06-30. Zakresy musza byc zgodne."),
          "OSTRZEŻENIE | OKRES | ROK_PODATKOWY_INNY_NIZ_OBROTOWY | Rok podatkowy (2024-07-01 - 2025-06-30) różni "
          "się od roku obrotowego (2024-01-01 - 2024-06-30). Może to być prawidłowe; zweryfikuj przyjęty rok "
          "podatkowy i podstawę jego odmiennego okresu. | -"}},
        {"tax year differing only in its last day",
         {{"RokDataOd", "2024-01-01"}, {"RokDataDo", "2024-12-31"}, {"RokPdDataOd", "2024-01-01"},
          {"RokPdDataDo", "2024-12-30"}},
         {tax_differs}},
        {"a year with an invalid day is unknown: no containment, no comparison of years",
         {{"DataOd", "2024-01-01"}, {"DataDo", "2024-12-31"}, {"RokDataOd", "2024-01-01"},
          {"RokDataDo", "2024-06-31"}, {"RokPdDataOd", "2025-01-01"}, {"RokPdDataDo", "2025-12-31"}},
         {error("NIEPOPRAWNA_DATA_OKRESU", "RokDataDo: nieistniejąca data '2024-06-31'."),
          error("POZA_ROKIEM", "Okres pliku DataOd=2024-01-01, DataDo=2024-12-31 wykracza poza roku podatkowym: od "
                               "2025-01-01 do 2025-12-31. Zakresy musza byc zgodne.")}},
    };
    for (const Case& c : cases) EXPECT_EQ(describe_all(periods_checked(c.metadata)), c.expected) << c.name;
}

TEST(HeaderChecksDecimal, ReadsUsualNotationOnly) {
    struct Case {
        const char* text;
        const char* expected;  // nullptr: no value
    };
    // Accepted text keeps its notation: "12.50" doesn't lose its zero and "1E+3" isn't expanded to
    // 1000. A decimal comma, empty text and the special values NaN and Infinity give no value.
    for (const Case c : {Case{"5", "5"}, Case{"12.50", "12.50"}, Case{"-0.5", "-0.5"}, Case{"1E+3", "1E+3"},
                         Case{"12,50", nullptr}, Case{"", nullptr}, Case{"NaN", nullptr},
                         Case{"Infinity", nullptr}, Case{"-inf", nullptr}, Case{"dwanaście", nullptr}}) {
        auto value = decimal_value(c.text);
        if (c.expected == nullptr) {
            EXPECT_FALSE(value.has_value()) << c.text;
        } else {
            // Must stop the test when there is no value, because the next line dereferences it.
            ASSERT_TRUE(value.has_value()) << c.text;
            EXPECT_EQ(value->to_string(), c.expected);
        }
    }
}

}  // namespace
}  // namespace veltrona::core
