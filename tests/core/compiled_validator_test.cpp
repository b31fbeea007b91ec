// The compiled validator against libxml2's XSD validator on the same official schema: the
// verdicts must be equal for every document.

#include "core/compiled_validation_run.h"
#include "platform/xml.h"
#include "support/hostile_inputs_table.h"
#include "support/jpk_mutants.h"
#include "support/whole_tree_oracle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace veltrona {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const platform::CompiledSchema& official_schema() {
    static const platform::CompiledSchema schema = [] {
        platform::ensure_local_only_loading();
        auto parsed = platform::parse_xml_file(fs::path(VELTRONA_SCHEMA_DIR) / "local" / "Schemat_JPK_KR_PD(1)_v1-1.xsd");
        return platform::CompiledSchema::compile(*parsed.document);
    }();
    return schema;
}

enum class Verdict { valid, invalid, not_parsed };

// libxml2's verdict; not_parsed when the document is not well-formed (both sides then refuse it).
Verdict libxml2_verdict(const std::string& document) {
    auto parsed = platform::parse_xml_memory(document);
    if (!parsed.document) return Verdict::not_parsed;
    return testing::validate_whole_tree(official_schema(), *parsed.document).outcome == 0 ? Verdict::valid
                                                                                           : Verdict::invalid;
}

std::vector<std::string> valid_documents() {
    std::vector<std::string> documents{read(fs::path(VELTRONA_SOURCE_DIR) / "examples" / "przyklad_poprawny.xml")};
    for (const char* name : {"valid_etd.xml", "valid_minimal.xml", "valid_tns.xml"}) {
        documents.push_back(read(fs::path(VELTRONA_TEST_DATA) / "xml" / name));
    }
    // Further valid documents for long runs (scripts/differential.sh adds generated ones).
    if (const char* extra = std::getenv("VELTRONA_DIFFERENTIAL_DOCUMENTS"); extra != nullptr) {
        std::string_view paths = extra;
        while (!paths.empty()) {
            const auto colon = paths.find(':');
            documents.push_back(read(fs::path(std::string(paths.substr(0, colon)))));
            paths = colon == std::string_view::npos ? std::string_view{} : paths.substr(colon + 1);
        }
    }
    return documents;
}

TEST(CompiledValidator, AcceptsTheValidFixtures) {
    for (const auto& document : valid_documents()) {
        ASSERT_EQ(libxml2_verdict(document), Verdict::valid);
        EXPECT_TRUE(core::compiled_schema_accepts(document)) << document.substr(0, 400);
    }
}

// One value put into the example file: the first element of that local name gets it as its text.
std::string example_with(std::string_view local_name, std::string_view value) {
    std::string document = read(fs::path(VELTRONA_SOURCE_DIR) / "examples" / "przyklad_poprawny.xml");
    const std::string open = ":" + std::string(local_name) + ">";
    const auto start = document.find(open);
    const auto end = document.find("</", start);
    EXPECT_NE(start, std::string::npos) << local_name;
    document.replace(start + open.size(), end - start - open.size(), value);
    return document;
}

struct ValueCase {
    const char* element;
    const char* value;
    bool valid;  // libxml2's verdict
};

// Values where libxml2 reads the schema's types in its own way, and the mutants the
// differential runs found judged differently, kept here.
constexpr ValueCase kValueCases[] = {
    // At most 24 digits after leading zeros, trailing zeros of the fraction included.
    {"K_1", "1.000000000000000000000000000000000", false},
    {"K_1", "1.00000000000000000000000", true},
    {"K_1", "1.000000000000000000000000", false},
    {"K_1", "00000000000000000000000000000001.5", true},
    {"K_1", "12345678901234567.80", true},
    {"K_1", "1.100", true},
    {"K_1", "0.001", false},
    {"K_1", "\t1\n", true},
    {"K_1", ".", false},
    {"K_1", "+.5", true},
    {"K_1", "1e3", false},
    // A date-time without a zone takes no white space; with one, trailing white space.
    {"DataWytworzeniaJPK", " 2025-03-14T09:30:00Z", false},
    {"DataWytworzeniaJPK", "2025-03-14T09:30:00 ", false},
    {"DataWytworzeniaJPK", "2025-03-14T09:30:00Z ", true},
    {"DataWytworzeniaJPK", "2025-03-14T24:00:00", true},
    {"DataWytworzeniaJPK", "2025-03-14T09:30:00+14:01", false},
    {"DataWytworzeniaJPK", "-0001-03-14T09:30:00", true},
    {"DataWytworzeniaJPK", "2023-02-29T00:00:00", false},
    // A date with a pattern is collapsed first.
    {"DataOd", " 2024-01-01 ", true},
    {"DataOd", "2024-02-29", true},
    {"DataOd", "1899-12-31", false},
    // \d takes every Unicode decimal digit.
    {"NIP", "677231480\u0667", true},
    {"REGON", "\u0663" "62145784", true},
    // The default stands for an empty element only.
    {"Z_3", "", true},
    {"Z_3", "  ", false},
    {"DomyslnyKodWaluty", "", true},
    {"KodKraju", "", true},
    {"KodKraju", "PL ", false},
    // Integers in the value space.
    {"CelZlozenia", "+01", true},
    {"C_1", "-0", false},
    {"C_1", "000000000000000000099999999999999", true},
};

TEST(CompiledValidator, JudgesValuesAsLibxml2Does) {
    for (const auto& c : kValueCases) {
        const std::string document = example_with(c.element, c.value);
        EXPECT_EQ(libxml2_verdict(document), c.valid ? Verdict::valid : Verdict::invalid) << c.element << " [" << c.value << "]";
        EXPECT_EQ(core::compiled_schema_accepts(document), c.valid) << c.element << " [" << c.value << "]";
    }
}

struct EditCase {
    const char* find;     // first occurrence in the example file
    const char* replace;
    bool valid;           // libxml2's verdict
};

// Edits of the example: xsi attributes, names, markup, the XML declaration.
constexpr EditCase kEditCases[] = {
    {"<tns:T_1>", "<tns:T_1 xsi:type=\"tns:TZnakowyJPK\">", true},
    {"<tns:T_1>", "<tns:T_1 xsi:type=\" tns:TZnakowyJPK\">", false},
    {"<tns:T_1>", "<tns:T_1 xsi:type=\"tns:TZnakowy512\">", false},
    {"<tns:T_1>", "<tns:T_1 xmlns:q=\"http://jpk.mf.gov.pl/wzor/2024/09/04/09041/\" xsi:type=\"q:TZnakowyJPK\">", true},
    {"<tns:T_1>", "<tns:T_1 xsi:type=\"q:TZnakowyJPK\">", false},
    {"<tns:T_1>", "<tns:T_1 xmlns=\"http://jpk.mf.gov.pl/wzor/2024/09/04/09041/\" xsi:type=\"TZnakowyJPK\">", true},
    {"<tns:T_1>", "<tns:T_1 xsi:type=\"TZnakowyJPK\">", false},
    {"<tns:JPK ", "<tns:JPK xsi:type=\"tns:TNaglowek\" ", false},
    // A type derived from the declared one replaces it.
    {"<tns:T_2>PL", "<tns:T_2 xsi:type=\"etd:TKodKrajuWydania\">DE", true},
    {"<tns:T_2>PL", "<tns:T_2 xsi:type=\"etd:TKodKrajuWydania\">PL", false},
    {"<tns:C_1>", "<tns:C_1 xsi:type=\"etd:TNaturalny\">", false},
    {"<tns:Naglowek>", "<tns:Naglowek xsi:type=\"tns:TNaglowek\">", true},
    {"<tns:T_1>", "<tns:T_1 xsi:nil=\"false\">", false},
    {"<tns:T_1>", "<tns:T_1 xsi:schemaLocation=\"%zz ::\">", true},
    {"<tns:T_1>", "<tns:T_1 xsi:noNamespaceSchemaLocation=\"x y\">", true},
    {"<tns:T_1>", "<tns:T_1 xsi:foo=\"1\">", false},
    {"<tns:T_1>", "<tns:T_1 xml:lang=\"pl\">", false},
    {"<tns:T_1>", "<tns:T_1 foo=\"1\">", false},
    {"kodSystemowy=\"JPK_KR_PD (1)\"", "kodSystemowy=\"JPK_KR_PD &#40;1)\"", true},
    {"kodSystemowy=\"JPK_KR_PD (1)\"", "kodSystemowy=\"JPK_KR_PD  (1)\"", false},
    {" wersjaSchemy=\"1-1\"", "", false},
    {"<tns:T_1>", "<tns:T_1><!-- c -->", true},
    {"<tns:Kontrahent>", "<tns:Kontrahent>&#32;<![CDATA[ ]]>", true},
    {"<tns:Kontrahent>", "<tns:Kontrahent><![CDATA[x]]>", false},
    // A parser warning is no error (found by the fuzz target).
    {"version=\"1.0\"", "version=\"1.00\"", true},
    // libxml2's content models take a '*' in a child element's namespace for the rest of the
    // namespace expected there: one that ends in it matches a longer expected namespace that
    // begins the same (found by the fuzz target); anything after the '*', or a root's namespace,
    // is compared as it is.
    {"eD/DefinicjeTypy/\"", "eD/DefinicjeTypy*\"", true},
    {"eD/DefinicjeTypy/\"", "eD/*\"", true},
    {"eD/DefinicjeTypy/\"", "*\"", true},
    {"eD/DefinicjeTypy/\"", "eD/DefinicjeTypy/*\"", false},
    {"eD/DefinicjeTypy/\"", "eD/Definicje*Typy/\"", false},
    {"eD/DefinicjeTypy/\"", "eD/DefinicjeTypy/x*\"", false},
    {"wzor/2024/09/04/09041/\"", "wzor/2024/09/04/09041*\"", false},
};

TEST(CompiledValidator, JudgesEditsOfTheExampleAsLibxml2Does) {
    const std::string example = read(fs::path(VELTRONA_SOURCE_DIR) / "examples" / "przyklad_poprawny.xml");
    for (const auto& c : kEditCases) {
        std::string document = example;
        const auto at = document.find(c.find);
        ASSERT_NE(at, std::string::npos) << c.find;
        document.replace(at, std::string_view(c.find).size(), c.replace);
        const auto root = document.find("<tns:JPK ");
        document.insert(root + 9, "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" ");
        EXPECT_EQ(libxml2_verdict(document), c.valid ? Verdict::valid : Verdict::invalid) << c.replace;
        EXPECT_EQ(core::compiled_schema_accepts(document), c.valid) << c.replace;
    }
}

// A document type declaration could add entities and attribute defaults that the SAX parse of
// the compiled run leaves out; the program refuses such documents before validation, and the
// compiled validator leaves them to libxml2.
TEST(CompiledValidator, LeavesDocumentsWithADocumentTypeDeclarationToLibxml2) {
    std::string document = read(fs::path(VELTRONA_SOURCE_DIR) / "examples" / "przyklad_poprawny.xml");
    ASSERT_TRUE(core::compiled_schema_accepts(document));
    document.insert(document.find("<tns:JPK"), "<!DOCTYPE tns:JPK>\n");
    EXPECT_FALSE(core::compiled_schema_accepts(document));
}

// A brief run here; scripts/differential.sh runs it long (VELTRONA_DIFFERENTIAL_COUNT mutants
// of each document, VELTRONA_DIFFERENTIAL_FIRST the first mutant number).
TEST(CompiledValidator, JudgesMutantsOfTheValidFixturesAsLibxml2Does) {
    const char* count_text = std::getenv("VELTRONA_DIFFERENTIAL_COUNT");
    const char* first_text = std::getenv("VELTRONA_DIFFERENTIAL_FIRST");
    const std::uint64_t count = count_text != nullptr ? std::strtoull(count_text, nullptr, 10) : 1000;
    const std::uint64_t first = first_text != nullptr ? std::strtoull(first_text, nullptr, 10) : 0;
    int valid = 0;
    int invalid = 0;
    int disagreements = 0;
    for (const auto& original : valid_documents()) {
        for (std::uint64_t i = first; i < first + count; ++i) {
            const std::string mutant = testing::jpk_mutant(original, i);
            const Verdict expected = libxml2_verdict(mutant);
            if (expected == Verdict::not_parsed) continue;
            const bool compiled = core::compiled_schema_accepts(mutant);
            (expected == Verdict::valid ? valid : invalid) += 1;
            if (compiled != (expected == Verdict::valid) && ++disagreements <= 20) {
                ADD_FAILURE() << "mutant " << i << ": libxml2 " << (expected == Verdict::valid ? "accepts" : "rejects")
                              << ", the compiled validator " << (compiled ? "accepts" : "rejects") << "\n"
                              << mutant;
            }
        }
    }
    std::printf("mutants compared: %d (%d valid, %d invalid), disagreements: %d\n", valid + invalid, valid, invalid,
                disagreements);
    EXPECT_EQ(disagreements, 0);
    if (count_text == nullptr && first_text == nullptr && std::getenv("VELTRONA_DIFFERENTIAL_DOCUMENTS") == nullptr) {
        const std::string seen = std::to_string(valid + invalid) + " mutants judged by both (" + std::to_string(valid) +
                                 " valid, " + std::to_string(invalid) + " invalid), " + std::to_string(disagreements) +
                                 " judged differently";
        EXPECT_EQ(testing::documented_outcome("COMPILED-SCHEMA-MUTANTS"), seen) << seen;
    }
    // The mutants reach both verdicts often enough for the comparison to mean something.
    EXPECT_GT(valid, (valid + invalid) / 10);
    EXPECT_GT(invalid, (valid + invalid) / 10);
}

}  // namespace
}  // namespace veltrona
