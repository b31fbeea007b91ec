/*
 * Checks validate_file from the outside: each test writes a small document into a temporary
 * folder, runs it through the pipeline and looks at the findings, flags and status that come back.
 * The fixture supplies the folder, the path of the official schema and its compiled form; a test
 * that needs another schema, or none, passes its own arguments. The tests go from files and
 * schemas that cannot be used, through malformed XML and schema errors, to line numbers beyond 16
 * bits and more findings than are kept in memory. Where a test compares the complete list of
 * codes, it also shows that later stages added nothing.
 */
#include "pipeline/pipeline.h"
#include "platform/resolved_path.h"
#include "schema_setup/schema.h"
#include "support/files.h"
#include "support/result_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <unistd.h>

namespace veltrona::pipeline {
namespace {

using testing::TempFolder;

// Gives the codes in the order of the findings, so comparing the list checks number, order and
// kind at once. Only the findings kept in memory are read, not those counted in issue_overflow.
std::vector<std::string> codes(const model::FileResult& result) {
    std::vector<std::string> list;
    for (const auto& issue : result.issues) list.push_back(issue.code);
    return list;
}

// googletest builds a new fixture object for each test, so every test starts with its own folder
// and its own compiled schema, and nothing carries over from one test to the next.
class Pipeline : public ::testing::Test {
protected:
    TempFolder folder;
    std::filesystem::path schema_path = testing::official_schema();
    // Initialised from schema_path, so it has to stay declared after it: members are initialised
    // in the order of their declaration.
    platform::CompiledSchema schema = schema_setup::compile_schema(schema_path);
};

TEST_F(Pipeline, MissingFileGivesOnlyTheFileFinding) {
    auto result = validate_file(folder.path() / "brak.xml", schema_path, &schema);
    ASSERT_EQ(codes(result), std::vector<std::string>{"BRAK_PLIKU"});
    EXPECT_EQ(result.issues[0].category, "PLIK");
    // The message is checked in two parts, its start and the file name at its end, because the
    // folder between them is different on every run.
    EXPECT_NE(result.issues[0].message.find("Nie mozna odczytac pliku XML: [Errno 2] No such file or directory: '"),
              std::string::npos);
    EXPECT_NE(result.issues[0].message.find("brak.xml'"), std::string::npos);
    EXPECT_FALSE(result.xml_valid);
    EXPECT_FALSE(result.xsd_valid.has_value());
    EXPECT_TRUE(result.schema_sha256.empty());  // no schema work for a missing file
    EXPECT_EQ(result.status(), model::Status::error);
}

TEST_F(Pipeline, SchemaThatDisappearedAfterCompilationStopsEveryLaterFile) {
    // The main file imports its neighbours, so the whole set is copied before the main file goes.
    for (const auto& part : std::filesystem::directory_iterator(schema_path.parent_path())) {
        // The files keep their names and sit side by side in one folder, so relative imports of
        // the main schema still resolve in the copy.
        folder.write("xsd/" + part.path().filename().string(), testing::read_text(part.path()));
    }
    auto copy = folder.path() / "xsd" / schema_path.filename();
    // Compiling has to come before the removal below. The test then holds a usable compiled schema
    // whose file is gone, and the pipeline must still report the missing file.
    auto compiled = schema_setup::compile_schema(copy);
    std::filesystem::remove(copy);
    auto xml = folder.write("a.xml", testing::valid_sample());
    auto result = validate_file(xml, copy, &compiled);
    ASSERT_EQ(codes(result), std::vector<std::string>{"BRAK_SCHEMATU"});
    EXPECT_EQ(result.issues[0].message, "[Errno 2] No such file or directory: '" + copy.string() + "'");
    EXPECT_FALSE(result.xsd_valid.has_value());
    // The size is filled in although the schema stopped the check, so the XML file itself had
    // already been looked at.
    EXPECT_EQ(result.size_bytes, testing::valid_sample().size());
}

TEST_F(Pipeline, SchemaThatDoesNotCompileIsReportedWithoutParsingTheFile) {
    auto bad = folder.write("zly.xsd", "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:element/></xs:schema>");
    // This text would give NIEPOPRAWNY_XML if it were parsed. The exact list of codes below
    // therefore shows that the parser never saw it.
    auto xml = folder.write("a.xml", "<<< not even xml");
    auto result = validate_file(xml, bad);
    ASSERT_EQ(codes(result), std::vector<std::string>{"BRAK_SCHEMATU"});
    EXPECT_TRUE(result.issues[0].message.starts_with(
        "Nie mozna skompilowac wybranego XSD (sprawdz jego pliki importowane).\n"));
    // A SHA-256 hash is 64 hexadecimal digits. It is present because the schema file could be
    // read, even though it did not compile.
    EXPECT_EQ(result.schema_sha256.size(), 64u);
}

TEST_F(Pipeline, ValidSampleIsOkWithHeaderDataAndSchemaHash) {
    auto xml = folder.write("przyklad.xml", testing::valid_sample());
    auto result = validate_file(xml, schema_path, &schema);
    EXPECT_EQ(result.status(), model::Status::ok) << (result.issues.empty() ? "" : result.issues[0].message);
    EXPECT_TRUE(result.xml_valid);
    // xsd_valid is optional, so this fails both for false and for "not checked"; a plain test of
    // the optional would accept false.
    EXPECT_EQ(result.xsd_valid, true);
    EXPECT_EQ(result.schema_file, platform::resolved_path(schema_path).string());
    EXPECT_EQ(result.schema_sha256.size(), 64u);
    EXPECT_EQ(veltrona::testing::metadata_json(result).value("DataOd", ""), "2024-01-01");
    EXPECT_FALSE(result.control_sums.empty());
}

TEST_F(Pipeline, WithoutSchemaTheWarningComesFirstAndLaterStagesStillRun) {
    auto xml = folder.write("a.xml", testing::valid_sample());
    // No schema is given, so xsd_valid stays without a value. That differs from false, and the
    // status says so with a value of its own rather than ok.
    auto result = validate_file(xml, std::nullopt);
    ASSERT_FALSE(result.issues.empty());
    EXPECT_EQ(result.issues[0].code, "BEZ_XSD");
    EXPECT_EQ(result.issues[0].level, model::LEVEL_WARNING);
    EXPECT_EQ(result.status(), model::Status::without_xsd);
    EXPECT_FALSE(result.xsd_valid.has_value());
    EXPECT_TRUE(result.schema_file.empty());
    // The header being present shows that the stages after the schema step ran.
    EXPECT_TRUE(result.header.has_value());
}

TEST_F(Pipeline, SchemaErrorsBecomeReadableFindings) {
    // The number loses a digit, from ten to nine, which gives the message below its "9 cyfr
    // zamiast wymaganych 10".
    auto text = testing::replace_once(testing::valid_sample(), "<etd:NIP>6772314807</etd:NIP>",
                                      "<etd:NIP>123456789</etd:NIP>");
    auto result = validate_file(folder.write("a.xml", text), schema_path, &schema);
    EXPECT_EQ(result.xsd_valid, false);
    EXPECT_EQ(result.status(), model::Status::error);
    ASSERT_FALSE(result.issues.empty());
    const model::Issue& issue = result.issues[0];
    EXPECT_EQ(issue.code, "NIEZGODNE_Z_XSD");
    EXPECT_EQ(issue.message,
              "Pole Podmiot1 → IdentyfikatorPodmiotu → NIP (NIP podmiotu): nieprawidłowa wartość „123456789”. "
              "NIP ma 9 cyfr zamiast wymaganych 10.");
    EXPECT_EQ(issue.field_path, "Podmiot1 → IdentyfikatorPodmiotu → NIP");
    EXPECT_EQ(issue.field_value, "123456789");
    EXPECT_FALSE(issue.technical.empty());
    EXPECT_EQ(issue.line, 19);
}

TEST_F(Pipeline, WrongRootAndNamespaceAreFindingsAndTheStagesStillRun) {
    auto text = testing::valid_sample();
    auto other_ns = testing::replace_once(text, "http://jpk.mf.gov.pl/wzor/2024/09/04/09041/", "urn:inna");
    auto result = validate_file(folder.write("ns.xml", other_ns), schema_path, &schema);
    ASSERT_FALSE(result.issues.empty());
    EXPECT_EQ(result.issues[0].code, "NIEZGODNY_NAMESPACE");
    EXPECT_EQ(result.issues[0].message,
              "Niewlasciwa przestrzen nazw. Odczytano: 'urn:inna'; oczekiwano: "
              "'http://jpk.mf.gov.pl/wzor/2024/09/04/09041/'.");
    // The root's start tag spans lines 3 and 4; libxml2 numbers an element by the line its start tag ends on.
    EXPECT_EQ(result.issues[0].line, 4);
    EXPECT_EQ(result.xsd_valid, false);
    // The header data is found although the root's namespace is wrong, so these fields are read
    // without insisting on the expected namespace.
    ASSERT_TRUE(result.header.has_value());
    EXPECT_FALSE(result.header->DataOd.empty());

    auto plain = folder.write("root.xml", "<Inny><Ctrl/></Inny>");
    auto second = validate_file(plain, schema_path, &schema);
    auto list = codes(second);
    // Stops the test before the three entries below are read, so a shorter list fails instead of
    // being read past its end.
    ASSERT_GE(list.size(), 3u);
    // The order is part of the check: the root's name first, then its namespace, then the schema's
    // findings. A root without a namespace is reported with an empty name between the quotes.
    EXPECT_EQ(list[0], "NIE_JPK_KR_PD");
    EXPECT_EQ(second.issues[0].message, "Oczekiwano elementu glownego JPK, znaleziono: Inny.");
    EXPECT_EQ(list[1], "NIEZGODNY_NAMESPACE");
    EXPECT_EQ(second.issues[1].message,
              "Niewlasciwa przestrzen nazw. Odczytano: ''; oczekiwano: 'http://jpk.mf.gov.pl/wzor/2024/09/04/09041/'.");
    EXPECT_EQ(list[2], "NIEZGODNE_Z_XSD");
}

// One row of the table below. `code` is the code that all findings of the file must have; a null
// pointer means that either of the two refusal codes is accepted.
struct BadInput {
    const char* name;
    std::string content;
    const char* code;
};

TEST_F(Pipeline, BadInputIsAFindingNeverACrash) {
    // The garbage row passes an explicit length because its text begins with a NUL, and a string
    // built from the bare literal would be empty. In the last row each entity holds ten of the one
    // before, so lol9 would unfold to 10^9 copies of "lol", about 3 GB of text.
    const BadInput cases[] = {
        {"pusty.xml", "", "NIEPOPRAWNY_XML"},
        {"smieci.xml", std::string("\x00\x01\xff\xfe garbage \x89PNG\r\n", 18), "NIEPOPRAWNY_XML"},
        {"utf8.xml", "<?xml version='1.0' encoding='UTF-8'?><JPK>\xc3\x28\xff</JPK>", "NIEPOPRAWNY_XML"},
        {"uciety.xml", testing::valid_sample().substr(0, 900), "NIEPOPRAWNY_XML"},
        {"prefiks.xml", "<a:JPK/>", "NIEPOPRAWNY_XML"},
        {"doctype.xml", "<!DOCTYPE JPK []><JPK/>", "NIEDOZWOLONE_DTD"},
        {"zewnetrzne.xml",
         "<!DOCTYPE JPK [<!ENTITY x SYSTEM 'file:///etc/passwd'><!ENTITY y SYSTEM 'http://127.0.0.1:9/x'>]>"
         "<JPK>&x;&y;</JPK>",
         "NIEDOZWOLONE_DTD"},
        {"dtd_zewn.xml", "<!DOCTYPE JPK SYSTEM 'http://127.0.0.1:9/jpk.dtd'><JPK/>", "NIEDOZWOLONE_DTD"},
        {"laughs.xml",
         "<!DOCTYPE lolz [<!ENTITY lol 'lol'>"
         "<!ENTITY lol1 '&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;'>"
         "<!ENTITY lol2 '&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;'>"
         "<!ENTITY lol3 '&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;'>"
         "<!ENTITY lol4 '&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;'>"
         "<!ENTITY lol5 '&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;'>"
         "<!ENTITY lol6 '&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;'>"
         "<!ENTITY lol7 '&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;'>"
         "<!ENTITY lol8 '&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;'>"
         "<!ENTITY lol9 '&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;'>]>"
         "<lolz>&lol9;</lolz>",
         nullptr},  // refused either by the parser's entity limits or by the DTD rule
    };
    for (const auto& c : cases) {
        auto path = folder.write(c.name, c.content);
        auto started = std::chrono::steady_clock::now();
        auto result = validate_file(path, schema_path, &schema);
        // The steady clock is used because it never jumps, so a change of the system time during
        // the run cannot distort the measured seconds.
        auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_LT(seconds, 5.0) << c.name;  // a generous bound against runaway expansion, not a speed check
        EXPECT_EQ(result.status(), model::Status::error) << c.name;
        // Malformed input counts as failing the schema. This differs from a missing file, where
        // the flag has no value.
        EXPECT_EQ(result.xsd_valid, false) << c.name;
        EXPECT_FALSE(result.xml_valid) << c.name;
        // The branches below read the first finding, so an empty list has to end the test here.
        ASSERT_FALSE(result.issues.empty()) << c.name;
        if (c.code) {
            for (const auto& issue : result.issues) EXPECT_EQ(issue.code, c.code) << c.name << ": " << issue.message;
        } else {
            auto code = result.issues[0].code;
            EXPECT_TRUE(code == "NIEPOPRAWNY_XML" || code == "NIEDOZWOLONE_DTD") << code;
        }
        // The name is turned into a std::string so that the characters are compared; == on two
        // char pointers would compare addresses.
        if (std::string(c.name) == "doctype.xml") {
            EXPECT_EQ(result.issues[0].message,
                      "Plik zawiera DTD; ze wzgledow bezpieczenstwa jego analiza zostala wstrzymana.");
            EXPECT_EQ(result.issues.size(), 1u);
        }
    }
}

TEST_F(Pipeline, ParserLogEntriesKeepTheirLinesAndColumns) {
    auto path = folder.write("a.xml", "<JPK>\n  <Naglowek>\n</JPK>\n");
    auto result = validate_file(path, schema_path, &schema);
    ASSERT_FALSE(result.issues.empty());
    EXPECT_EQ(result.issues[0].code, "NIEPOPRAWNY_XML");
    EXPECT_EQ(result.issues[0].line, 3);
    EXPECT_TRUE(result.issues[0].column.has_value());
    EXPECT_NE(result.issues[0].message.find("Naglowek"), std::string::npos);
}

TEST_F(Pipeline, DirectoryGivenAsFileIsAFinding) {
    const auto directory = folder.path() / "katalog.xml";
    // The path exists, so the system reports no missing file; the finding comes from the path not
    // being a regular file. It shares its code with the missing file but has its own message.
    std::filesystem::create_directory(directory);
    auto result = validate_file(directory, schema_path, &schema);
    ASSERT_EQ(result.issues.size(), 1u);
    EXPECT_EQ(result.issues[0].code, "BRAK_PLIKU");
    EXPECT_EQ(result.issues[0].message, "Nie mozna odczytac pliku XML: '" + directory.string() + "' nie jest zwykłym plikiem.");
    EXPECT_EQ(result.status(), model::Status::error);
}

TEST_F(Pipeline, EmptyFileGivesOnlyParserFindings) {
    auto result = validate_file(folder.write("pusty.xml", ""), schema_path, &schema);
    // Checks the code of whatever findings there are. That an empty file gives at least one is
    // asserted in BadInputIsAFindingNeverACrash.
    for (const auto& issue : result.issues) EXPECT_EQ(issue.code, "NIEPOPRAWNY_XML");
    EXPECT_FALSE(result.header.has_value());
    EXPECT_EQ(result.size_bytes, 0u);
}

TEST_F(Pipeline, LinesBeyond65535AreExact) {
    // The subject's NIP sits after 70,000 comment lines: the schema finding must name its real line.
    std::string padding;
    // Each comment is one line with its own line feed, so the element behind the padding moves
    // down by exactly 70,000 lines.
    for (int i = 0; i < 70000; ++i) padding += "<!-- wiersz -->\n";
    auto text = testing::replace_once(testing::valid_sample(), "<tns:Podmiot1>", padding + "<tns:Podmiot1>");
    text = testing::replace_once(text, "<etd:NIP>6772314807</etd:NIP>", "<etd:NIP>12345</etd:NIP>");
    auto result = validate_file(folder.write("dlugi.xml", text), schema_path, &schema);
    ASSERT_FALSE(result.issues.empty());
    EXPECT_EQ(result.issues[0].code, "NIEZGODNE_Z_XSD");
    EXPECT_EQ(result.issues[0].line, 19 + 70000);
    EXPECT_EQ(result.issues[0].field_path, "Podmiot1 → IdentyfikatorPodmiotu → NIP");
}

TEST_F(Pipeline, ElementLinesBeyond65535AreExactForLaterStagesToo) {
    // A pretty-printed contractor after 70,000 lines: its finding names the line of its start tag.
    std::string padding;
    for (int i = 0; i < 70000; ++i) padding += "<!-- wiersz -->\n";
    auto text = testing::replace_once(testing::valid_sample(), "<tns:Kontrahent>", padding + "<tns:Kontrahent>");
    // Only the check digit changes. For 951204783 the weights 6, 5, 7, 2, 3, 4, 5, 6, 7 give 210,
    // which leaves 1 when divided by 11, so the NIP must end in 1 and ends in 0 here.
    text = testing::replace_once(text, "<tns:T_3>9512047831</tns:T_3>", "<tns:T_3>9512047830</tns:T_3>");
    auto tag = text.find("<tns:Kontrahent>");
    // The line of a position is one more than the number of line feeds before it. It is computed
    // from the finished text, so it follows any change to the sample.
    long expected_line = 1 + static_cast<long>(std::count(text.begin(), text.begin() + static_cast<long>(tag), '\n'));
    auto result = validate_file(folder.write("dlugi.xml", text), schema_path, &schema);
    // The finding is looked up by its code, as other findings may stand before it in the list.
    auto found = std::find_if(result.issues.begin(), result.issues.end(),
                              [](const model::Issue& issue) { return issue.code == "NIEPOPRAWNY_NIP_KONTRAHENTA"; });
    ASSERT_NE(found, result.issues.end());
    // Makes sure the padding really pushed the element beyond the 16-bit range; without that the
    // comparison below would prove little.
    EXPECT_GT(expected_line, 70000);
    EXPECT_EQ(found->line, expected_line);
}

TEST_F(Pipeline, ThousandSchemaErrorsKeepFourHundredInMemoryAndSpoolTheRest) {
    // A country code the schema refuses, on 1,000 contractors: one schema error each.
    std::string contractors;
    for (int i = 0; i < 1000; ++i)
        contractors += "<tns:Kontrahent><tns:T_1>X" + std::to_string(i) +
                       "</tns:T_1><tns:T_2>p1</tns:T_2><tns:T_3>1</tns:T_3></tns:Kontrahent>";
    auto text = testing::replace_once(testing::valid_sample(), "</tns:Podmiot1>", "</tns:Podmiot1>" + contractors);
    auto result = validate_file(folder.write("duzo.xml", text), schema_path, &schema);
    // The vector stops at its limit, and what goes beyond it is only counted in issue_overflow.
    // The reader below still returns the complete list, which is how all 1,000 are found.
    EXPECT_EQ(result.issues.size(), model::MAX_ISSUES);
    std::int64_t schema_findings = 0;
    auto reader = result.iter_all_issues();
    while (auto issue = reader.next()) schema_findings += issue->code == "NIEZGODNE_Z_XSD";
    EXPECT_EQ(schema_findings, 1000);
    // At least, not exactly: later stages may add errors of their own for these contractors.
    EXPECT_GE(result.errors(), 1000);
    EXPECT_EQ(result.issues_total(), static_cast<std::int64_t>(model::MAX_ISSUES) + result.issue_overflow);
}

TEST_F(Pipeline, TwoHundredThousandFindingsStayBoundedInMemory) {
    // Each contractor has an invalid Polish NIP and no journal entry naming it: two findings.
    std::string text = "<JPK xmlns='http://jpk.mf.gov.pl/wzor/2024/09/04/09041/'>";
    // "1" is no NIP for a contractor marked PL. The T_1 values differ from each other, so no
    // contractor repeats an earlier one.
    for (int i = 0; i < 100000; ++i)
        text += "<Kontrahent><T_1>K" + std::to_string(i) + "</T_1><T_2>PL</T_2><T_3>1</T_3></Kontrahent>";
    text += "</JPK>";
    auto result = validate_file(folder.write("kontrahenci.xml", text), std::nullopt);
    EXPECT_EQ(result.issues.size(), model::MAX_ISSUES);
    // A lower bound, because a document that consists of contractors alone may give further
    // findings about what it lacks.
    EXPECT_GE(result.issues_total(), 200000);
    EXPECT_EQ(result.issues_total(), static_cast<std::int64_t>(model::MAX_ISSUES) + result.issue_overflow);
    std::int64_t read_back = 0;
    auto reader = result.iter_all_issues();
    while (reader.next()) ++read_back;
    // The total comes from counters and `read_back` from reading the findings one by one, so their
    // agreement shows that none was lost or returned twice.
    EXPECT_EQ(read_back, result.issues_total());
}

TEST_F(Pipeline, PathsWithSpacesAndPolishLetters) {
    auto path = folder.write("ścieżka z odstępem/żółć plik.xml", testing::valid_sample());
    // The path has to come through unchanged, byte for byte, in the result's file name.
    auto result = validate_file(path, schema_path, &schema);
    EXPECT_EQ(result.status(), model::Status::ok);
    EXPECT_EQ(result.filename, path.string());
}

TEST_F(Pipeline, SymbolicLinksAreResolvedInTheFileName) {
    auto real = folder.write("prawdziwy.xml", testing::valid_sample());
    std::filesystem::create_symlink(real, folder.path() / "link.xml");
    auto result = validate_file(folder.path() / "link.xml", schema_path, &schema);
    // The expected name is the link's target in canonical form, since the temporary folder may
    // itself lie behind a link.
    EXPECT_EQ(result.filename, std::filesystem::canonical(real).string());
}

}  // namespace
}  // namespace veltrona::pipeline
