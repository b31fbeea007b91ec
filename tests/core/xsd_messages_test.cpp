/*
 * Pins the Polish texts, field names and locations that the XSD message functions produce for
 * schema validation errors. The errors come from three sources: libxml2 checking small documents
 * against the inline schema, the official schema run through the whole pipeline, and entries
 * filled in by hand. Where a test locates an error's element itself, it asks testing::xsd_element,
 * which searches by path or line, and hands the result, possibly null, to the function under test.
 * Those pointers belong to the parsed document, which must outlive them. The last test covers the
 * XPath helper.
 */
#include "core/xsd_messages.h"

#include "model/element.h"
#include "pipeline/pipeline.h"
#include "platform/xml.h"
#include "schema_setup/schema.h"
#include "support/files.h"
#include "support/tree_lookup.h"
#include "support/whole_tree_oracle.h"
#include "support/xpath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrona::core {
namespace {

using platform::XmlError;

// A small schema in the shape of the JPK structure: subject NIP, a section of typed
// fields and account records, enough for libxml2 to produce each kind of error.
constexpr std::string_view TEST_SCHEMA = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"
    targetNamespace="urn:test" xmlns="urn:test" elementFormDefault="qualified">
  <xs:simpleType name="Nip"><xs:restriction base="xs:string"><xs:pattern value="[0-9]{10}"/></xs:restriction></xs:simpleType>
  <xs:simpleType name="Kod"><xs:restriction base="xs:string">
    <xs:enumeration value="A1"/><xs:enumeration value="B2"/></xs:restriction></xs:simpleType>
  <xs:simpleType name="Krotki"><xs:restriction base="xs:string"><xs:minLength value="3"/></xs:restriction></xs:simpleType>
  <xs:simpleType name="Dlugi"><xs:restriction base="xs:string"><xs:maxLength value="5"/></xs:restriction></xs:simpleType>
  <xs:simpleType name="Zakres"><xs:restriction base="xs:integer">
    <xs:minInclusive value="1"/><xs:maxInclusive value="10"/></xs:restriction></xs:simpleType>
  <xs:simpleType name="Wzor"><xs:restriction base="xs:string"><xs:pattern value="[A-Z]{2}"/></xs:restriction></xs:simpleType>
  <xs:complexType name="Konto"><xs:sequence>
    <xs:element name="S_1" type="xs:string"/>
    <xs:element name="S_2" type="xs:string"/>
    <xs:element name="S_12_1" type="Kod" minOccurs="0"/>
  </xs:sequence></xs:complexType>
  <xs:element name="JPK"><xs:complexType><xs:sequence>
    <xs:element name="Podmiot1" minOccurs="0"><xs:complexType><xs:sequence>
      <xs:element name="IdentyfikatorPodmiotu"><xs:complexType><xs:sequence>
        <xs:element name="NIP" type="Nip"/>
        <xs:element name="PelnaNazwa" type="xs:string" minOccurs="0"/>
      </xs:sequence></xs:complexType></xs:element>
    </xs:sequence></xs:complexType></xs:element>
    <xs:element name="Pola" minOccurs="0"><xs:complexType><xs:sequence>
      <xs:element name="NIP" type="Nip" minOccurs="0"/>
      <xs:element name="Kod" type="Kod" minOccurs="0"/>
      <xs:element name="Krotki" type="Krotki" minOccurs="0"/>
      <xs:element name="Dlugi" type="Dlugi" minOccurs="0"/>
      <xs:element name="Zakres" type="Zakres" minOccurs="0"/>
      <xs:element name="Data" type="xs:date" minOccurs="0"/>
      <xs:element name="Kwota" type="xs:decimal" minOccurs="0"/>
      <xs:element name="Flaga" type="xs:boolean" minOccurs="0"/>
      <xs:element name="Wzor" type="Wzor" minOccurs="0"/>
    </xs:sequence></xs:complexType></xs:element>
    <xs:element name="ZOiS" minOccurs="0"><xs:complexType><xs:choice maxOccurs="unbounded">
      <xs:element name="ZOiS3" type="Konto"/>
      <xs:element name="ZOiS9" type="Konto"/>
    </xs:choice></xs:complexType></xs:element>
  </xs:sequence></xs:complexType></xs:element>
</xs:schema>)";

// Keeps the document next to its errors because the element pointers that tests look up point into
// that document's tree and die with it.
struct Parsed {
    platform::XmlDocument document;
    std::vector<XmlError> errors;  // the schema validator's log
};

// Parses without validating, so errors stays empty. Malformed text records a test failure but does
// not stop the test, and the caller then receives a null document.
Parsed parse(std::string_view xml) {
    auto outcome = platform::parse_xml_memory(xml);
    if (!outcome.document) ADD_FAILURE() << "test document is not well-formed: " << xml;
    return {std::move(outcome.document), {}};
}

// Parses the text and validates it against TEST_SCHEMA. The schema is compiled on the first call
// and shared by the later ones, so it must not be changed by a test.
Parsed validate(std::string_view xml) {
    static const platform::CompiledSchema schema = [] {
        auto parsed = platform::parse_xml_memory(TEST_SCHEMA, "test.xsd");
        return platform::CompiledSchema::compile(*parsed.document);
    }();
    Parsed parsed = parse(xml);
    // Skipped when parsing failed, since there is no tree to dereference; parse has already
    // recorded the failure.
    if (parsed.document) parsed.errors = testing::validate_whole_tree(schema, *parsed.document).errors;
    return parsed;
}

std::string jpk(std::string_view body) { return "<JPK xmlns=\"urn:test\">" + std::string(body) + "</JPK>"; }

// Takes a string rather than a character because letters such as „ą” are two bytes in UTF-8, which
// the filling constructor of std::string cannot repeat. A count of zero gives an empty string.
std::string repeat(std::string_view text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i) result += text;
    return result;
}

XmlError entry(std::string type_name, std::string message, std::string path = {}, long line = 0) {
    XmlError error;
    error.type_name = std::move(type_name);
    error.message = std::move(message);
    error.path = std::move(path);
    error.line = line;
    return error;
}

// The test schema's Kod type allows two codes; the message counts them.
const std::string ENUM_COUNT = " Liczba dozwolonych kodów: 2.";
// Follows directly after the quoted code, hence the leading full stop. It copies ENUM_COUNT during
// static initialisation, which runs from top to bottom within a file, so ENUM_COUNT has to stay
// defined above it. The number 2 counts the codes A1 and B2 of the Kod type.
const std::string ENUM_HINT =
    ". Wybierz kod dopuszczony przez schemat JPK_KR_PD; pełną listę znajdziesz w szczegółach technicznych." +
    ENUM_COUNT;
// Follows directly after the field name. This wording is expected for a blank value and also when
// no element was given, because then there is no text to show as a code.
const std::string ENUM_BLANK =
    " jest puste. Wpisz prawidłowy kod ze słownika znaczników wskazanego w schemacie JPK_KR_PD. "
    "Pełna lista dozwolonych wartości jest w szczegółach technicznych." + ENUM_COUNT;

// ---------------------------------------------------------------------------
// Messages for real libxml2 validation errors: every row of the table.

struct RealCase {
    // Becomes the last part of the GoogleTest test name, so it must be unique within its table and
    // consist of letters, digits and underscores.
    const char* name;
    std::string xml;
    std::string expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in its
// reports instead of a dump of the struct.
void PrintTo(const RealCase& test, std::ostream* out) { *out << test.name; }

class XsdMessagesReal : public ::testing::TestWithParam<RealCase> {};

// Runs one row: validates the document, requires exactly one error, locates its element and
// compares the text. A row with two faults would leave open which error the expected text belongs
// to, so each row must contain a single one.
TEST_P(XsdMessagesReal, ExplainsTheValidatorsOnlyError) {
    const RealCase& test = GetParam();
    Parsed parsed = validate(test.xml);
    std::string log;
    for (const auto& error : parsed.errors) log += error.message + "\n";
    // Fatal, because front() on an empty list is undefined. The joined log shows which messages
    // came instead of the single expected one.
    ASSERT_EQ(parsed.errors.size(), 1u) << log;
    const XmlError& error = parsed.errors.front();
    EXPECT_EQ(friendly_xsd_error(error, testing::xsd_element(parsed.document.get(), error)), test.expected) << error.message;
    // The pipeline locates once and passes the element on; the result must not change.
    const xmlNode* element = testing::xsd_element(parsed.document.get(), error);
    // Rows must be locatable as well. Without this check a lost element could go unnoticed
    // wherever the message reads the same with a null element.
    EXPECT_NE(element, nullptr) << error.path;
    EXPECT_EQ(friendly_xsd_error(error, element), test.expected);
}

// Every element carries the tns prefix, so the error path spells out names. For elements in a
// default namespace libxml2 writes a * step instead.
const std::string SUBJECT_NIP_PREFIXED =
    "<tns:JPK xmlns:tns=\"urn:test\"><tns:Podmiot1><tns:IdentyfikatorPodmiotu>"
    "<tns:NIP>123456789</tns:NIP></tns:IdentyfikatorPodmiotu></tns:Podmiot1></tns:JPK>";

// Rows that differ in one detail mark the boundaries of a rule. Nine digits yield a digit count,
// while ten characters with a letter yield the format text. ZOiS3 names the account, ZOiS9 does
// not. After Kwota the sequence has just Flaga and Wzor left, so those two are listed. Long values
// are cut differently: the bad code has 82 characters (Q, a line break, 80 letters) and keeps 75
// with the break left raw, while the length messages keep 130 and write line breaks as escapes.
INSTANTIATE_TEST_SUITE_P(
    Cases, XsdMessagesReal,
    ::testing::Values(
        RealCase{"NipOfNineDigitsWithTnsPrefix", SUBJECT_NIP_PREFIXED,
                 "Pole Podmiot1 → IdentyfikatorPodmiotu → NIP (NIP podmiotu): nieprawidłowa wartość „123456789”. "
                 "NIP ma 9 cyfr zamiast wymaganych 10."},
        RealCase{"NipWithLetter",
                 jpk("<Podmiot1><IdentyfikatorPodmiotu><NIP>12345678A9</NIP></IdentyfikatorPodmiotu></Podmiot1>"),
                 "Pole Podmiot1 → IdentyfikatorPodmiotu → NIP (NIP podmiotu): nieprawidłowa wartość „12345678A9”. "
                 "Wartość nie spełnia formatu NIP wymaganego przez XSD."},
        RealCase{"NipOutsideSubject", jpk("<Pola><NIP>123</NIP></Pola>"),
                 "Pole NIP: nieprawidłowa wartość „123”. NIP ma 3 cyfr zamiast wymaganych 10."},
        RealCase{"PatternOfOtherField", jpk("<Pola><Wzor>abc</Wzor></Pola>"),
                 "Pole Wzor zawiera wartość „abc” niezgodną z wymaganym formatem XSD."},
        RealCase{"EnumerationCode", jpk("<Pola><Kod>ZZ</Kod></Pola>"),
                 "Pole Kod zawiera niedozwolony kod „ZZ”" + ENUM_HINT},
        RealCase{"EnumerationBlank", jpk("<Pola><Kod>   </Kod></Pola>"), "Pole Kod" + ENUM_BLANK},
        RealCase{"EnumerationTrimmed", jpk("<Pola><Kod>  XX </Kod></Pola>"),
                 "Pole Kod zawiera niedozwolony kod „XX”" + ENUM_HINT},
        RealCase{"EnumerationLongCutWithoutEscaping", jpk("<Pola><Kod>Q\n" + repeat("ą", 80) + "</Kod></Pola>"),
                 "Pole Kod zawiera niedozwolony kod „Q\n" + repeat("ą", 73) + "…”" + ENUM_HINT},
        RealCase{"EnumerationInAccountRecord",
                 jpk("<ZOiS><ZOiS3><S_1>130</S_1><S_2>Kasa</S_2><S_12_1>ZZ</S_12_1></ZOiS3></ZOiS>"),
                 "Pole S_12_1 (podstawowy znacznik konta) (konto 130) zawiera niedozwolony kod „ZZ”" + ENUM_HINT},
        RealCase{"EnumerationInZOiS9IsNoAccount",
                 jpk("<ZOiS><ZOiS9><S_1>130</S_1><S_2>Kasa</S_2><S_12_1>ZZ</S_12_1></ZOiS9></ZOiS>"),
                 "Pole S_12_1 (podstawowy znacznik konta) zawiera niedozwolony kod „ZZ”" + ENUM_HINT},
        RealCase{"MissingChild", jpk("<Podmiot1><IdentyfikatorPodmiotu/></Podmiot1>"),
                 "Brakuje wymaganego pola w sekcji IdentyfikatorPodmiotu. Oczekiwano pola: NIP."},
        RealCase{"MissingChildOfAccount", jpk("<ZOiS><ZOiS3><S_1> 130 </S_1></ZOiS3></ZOiS>"),
                 "Brakuje wymaganego pola w sekcji ZOiS3 (konto 130). Oczekiwano pola: S_2."},
        RealCase{"UnexpectedElement", jpk("<Pola><Kwota>1</Kwota><Kod>A1</Kod></Pola>"),
                 "Pole Kod występuje w niewłaściwym miejscu lub nie jest dozwolone w tej sekcji. "
                 "W tym miejscu powinno wystąpić: Flaga, Wzor. Sprawdź kolejność pól w XML."},
        RealCase{"UnexpectedAccountName", jpk("<ZOiS><ZOiS3><S_1>201</S_1><S_12_1>A1</S_12_1></ZOiS3></ZOiS>"),
                 "Pole S_12_1 (podstawowy znacznik konta) (konto 201) występuje w niewłaściwym miejscu lub nie "
                 "jest dozwolone w tej sekcji. W tym miejscu powinno wystąpić: S_2. Sprawdź kolejność pól w XML."},
        RealCase{"TooShort", jpk("<Pola><Krotki>ab</Krotki></Pola>"),
                 "Pole Krotki ma za mało znaków (wartość: „ab”). Sprawdź wymaganą długość."},
        RealCase{"TooLong", jpk("<Pola><Dlugi>abcdefg</Dlugi></Pola>"),
                 "Pole Dlugi ma za dużo znaków (wartość: „abcdefg”). Sprawdź dopuszczalną długość."},
        RealCase{"TooLongValueOf200CharactersIsCut", jpk("<Pola><Dlugi>" + repeat("ż", 200) + "</Dlugi></Pola>"),
                 "Pole Dlugi ma za dużo znaków (wartość: „" + repeat("ż", 130) + "…”). Sprawdź dopuszczalną długość."},
        RealCase{"TooLongValueWithLineBreaks", jpk("<Pola><Dlugi>ab\ncd\tef</Dlugi></Pola>"),
                 "Pole Dlugi ma za dużo znaków (wartość: „ab\\ncd\\tef”). Sprawdź dopuszczalną długość."},
        RealCase{"BelowMinimum", jpk("<Pola><Zakres>0</Zakres></Pola>"),
                 "Pole Zakres ma wartość poza dozwolonym zakresem: „0”."},
        RealCase{"AboveMaximum", jpk("<Pola><Zakres>11</Zakres></Pola>"),
                 "Pole Zakres ma wartość poza dozwolonym zakresem: „11”."},
        RealCase{"BadDate", jpk("<Pola><Data>2024-13-01</Data></Pola>"),
                 "Pole Data zawiera nieprawidłową wartość „2024-13-01”. Wpisz poprawną datę."},
        RealCase{"BadDecimal", jpk("<Pola><Kwota>1,50</Kwota></Pola>"),
                 "Pole Kwota zawiera nieprawidłową wartość „1,50”. Wpisz poprawną liczbę."},
        RealCase{"BadBoolean", jpk("<Pola><Flaga>tak</Flaga></Pola>"),
                 "Pole Flaga zawiera nieprawidłową wartość „tak”. Wpisz poprawną wartość logiczną."},
        RealCase{"BadValueOfNamedType", jpk("<Pola><Zakres>abc</Zakres></Pola>"),
                 "Pole Zakres zawiera nieprawidłową wartość „abc”. Wpisz poprawną wartość w wymaganym typie danych."},
        RealCase{"AttributeNotAllowed", jpk("<Pola><Kod foo=\"1\">A1</Kod></Pola>"),
                 "Pole Kod zawiera niedozwolony atrybut XML. Sprawdź jego nazwę."},
        RealCase{"CharacterContentNotAllowed", jpk("<Pola>tekst<Kod>A1</Kod></Pola>"),
                 "Pole Pola nie jest dozwolone w tym miejscu struktury XML."},
        RealCase{"RootItself", "<tns:JPK xmlns:tns=\"urn:test\">tekst</tns:JPK>",
                 "Pole JPK nie jest dozwolone w tym miejscu struktury XML."}),
    [](const ::testing::TestParamInfo<RealCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Each message family once more, as the Ministry's schema reports it for the valid sample
// with one fault put in.

// The sample with the main namespace as the default one and no tns: prefix.
std::string without_tns_prefix(std::string text) {
    // Closing tags, opening tags and the declaration itself are rewritten, so <tns:NIP>1</tns:NIP>
    // becomes <NIP>1</NIP>. Names with the etd prefix match none of the three patterns and keep
    // their namespace.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"</tns:", "</"}, {"<tns:", "<"},
                                   {"xmlns:tns=", "xmlns="}}) {
        // The search resumes behind the inserted text, so a replacement is not scanned again and
        // the loop ends even if the new text contained the old.
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
    return text;
}

// One fault put into the valid sample, with the single line expected for it. Each edit has to find
// its text in the sample, so the rows depend on the sample's exact spelling, including indentation
// and line breaks.
struct OfficialCase {
    // Also the name of the XML file written for the case, and the label in failure output.
    const char* name;
    // Applied before the edits, so the edits of such a case must match the text with the tns
    // prefix already removed.
    bool default_namespace;
    std::vector<std::pair<std::string, std::string>> edits;  // each replaces the first occurrence, in order
    std::string expected;
    std::string last_code;  // of a code list: its last code, named by the technical details only
};

// Runs each case through the whole pipeline instead of calling the message function directly, so
// locating the element and filling the technical details are covered too.
TEST(XsdMessagesOfficialSchema, EachFamilyGivesOneShortLine) {
    // One compiled schema is lent by pointer to all the validations in the loop, which spares
    // compiling it again for each case.
    static const platform::CompiledSchema schema = schema_setup::compile_schema(veltrona::testing::official_schema());
    const std::string subject_nip = "Pole Podmiot1 → IdentyfikatorPodmiotu → NIP (NIP podmiotu)";
    const std::string wrong_namespace = " ma niewłaściwą przestrzeń nazw (prefiks): oczekiwano elementu z przestrzeni ";
    const std::string etd = "etd (http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/01/05/eD/DefinicjeTypy/).";
    // Starts with the closing quotation mark because each case puts the rejected code directly in
    // front, and ends before the count because the lists differ in length, for example 181
    // currencies and 28 tax marks.
    const std::string codes = "”. Wybierz kod dopuszczony przez schemat JPK_KR_PD; pełną listę znajdziesz w "
                              "szczegółach technicznych. Liczba dozwolonych kodów: ";
    // The two NIP namespace cases expect the same text: <tns:NIP> in the prefixed sample and plain
    // <NIP> under the default namespace are both the main namespace, while the schema wants etd
    // there. The address case is the reverse. The two account cases separate a wrong successor
    // from a missing one: with S_3 removed the error falls on S_4, whereas a ZOiS7 record that
    // ends after S_2 is itself reported as incomplete.
    const OfficialCase cases[] = {
        {"account_without_s3", false, {{"      <tns:S_3>090</tns:S_3>\n", ""}},
         "Pole S_4 (konto 090) występuje w niewłaściwym miejscu lub nie jest dozwolone w tej sekcji. "
         "W tym miejscu powinno wystąpić: S_3. Sprawdź kolejność pól w XML.", ""},
        {"account_ending_before_s3", false,
         {{"<tns:ZOiS>\n", "<tns:ZOiS>\n<tns:ZOiS7><tns:S_1>091</tns:S_1><tns:S_2>Nowe</tns:S_2></tns:ZOiS7>\n"}},
         "Brakuje wymaganego pola w sekcji ZOiS7 (konto 091). Oczekiwano pola: S_3.", ""},
        {"nip_with_tns_prefix", false, {{"<etd:NIP>6772314807</etd:NIP>", "<tns:NIP>6772314807</tns:NIP>"}},
         subject_nip + wrong_namespace + etd, ""},
        {"nip_unprefixed_in_default_namespace", true, {{"<etd:NIP>6772314807</etd:NIP>", "<NIP>6772314807</NIP>"}},
         subject_nip + wrong_namespace + etd, ""},
        {"address_with_etd_prefix", false,
         {{"<tns:AdresPol>", "<etd:AdresPol>"}, {"</tns:AdresPol>", "</etd:AdresPol>"}},
         "Pole AdresPol" + wrong_namespace + "JPK (http://jpk.mf.gov.pl/wzor/2024/09/04/09041/).", ""},
        {"description_of_513_characters", false,
         {{"<tns:D_10>Druk katalogów wydawniczych</tns:D_10>", "<tns:D_10>" + std::string(513, 'x') + "</tns:D_10>"}},
         "Pole D_10 ma za dużo znaków (wartość: „" + std::string(130, 'x') + "…”). Sprawdź dopuszczalną długość.", ""},
        {"unknown_currency", false, {{"<tns:DomyslnyKodWaluty>PLN<", "<tns:DomyslnyKodWaluty>XYZ<"}},
         "Pole DomyslnyKodWaluty zawiera niedozwolony kod „XYZ" + codes + "181.", "ZWL"},
        {"unknown_tax_office", false, {{"<tns:KodUrzedu>1228<", "<tns:KodUrzedu>9999<"}},
         "Pole KodUrzedu zawiera niedozwolony kod „9999" + codes + "400.", "3271"},
        {"bad_ksef_number", false, {{"<tns:D_12>6772314807-20240305-0A1B2C3D4E5F-93<", "<tns:D_12>KSEF-2024-1<"}},
         "Pole D_12 zawiera wartość „KSEF-2024-1” niezgodną z wymaganym formatem XSD.", ""},
        {"tax_mark_not_in_list", false, {{"<tns:S_12_3>PD3_PB<", "<tns:S_12_3>PD2_1_PB<"}},
         "Pole S_12_3 (podatkowy znacznik konta) (konto 090) zawiera niedozwolony kod „PD2_1_PB" + codes + "28.",
         "PD8_PB_2"},
        {"basic_mark_not_in_list", false, {{"<tns:S_12_1>RPBIII<", "<tns:S_12_1>RPBIII9<"}},
         "Pole S_12_1 (podstawowy znacznik konta) (konto 402) zawiera niedozwolony kod „RPBIII9" + codes + "244.",
         "INNE"},
    };
    veltrona::testing::TempFolder folder;
    for (const OfficialCase& c : cases) {
        std::string text = veltrona::testing::valid_sample();
        if (c.default_namespace) text = without_tns_prefix(text);
        // Each edit works on the result of the one before it. The address case needs this, since
        // renaming the opening tag without the closing one would leave the XML malformed and yield
        // no schema finding.
        for (const auto& [from, to] : c.edits) text = veltrona::testing::replace_once(text, from, to);
        const auto path = folder.write(std::string(c.name) + ".xml", text);
        const model::FileResult result = pipeline::validate_file(path, veltrona::testing::official_schema(), &schema);
        // Holds pointers into result.issues, which stay valid because result is constant and lives
        // until the end of this round.
        std::vector<const model::Issue*> found;
        for (const model::Issue& issue : result.issues) {
            // Findings with other codes are left out, since a fault may also trip checks that have
            // nothing to do with the schema.
            if (issue.code == "NIEZGODNE_Z_XSD") found.push_back(&issue);
        }
        // Records the failure and moves on instead of using a fatal assertion, so the remaining
        // cases still run. It also guards front() below against an empty list.
        if (found.size() != 1) {
            ADD_FAILURE() << c.name << ": " << found.size() << " schema findings instead of one";
            continue;
        }
        const model::Issue& issue = *found.front();
        EXPECT_EQ(issue.message, c.expected) << c.name << "\n" << issue.technical;
        // Whatever the list's size, the message stays one line a user can read at a glance.
        EXPECT_EQ(issue.message.find('\n'), std::string::npos) << c.name;
        // size() counts bytes, and Polish letters, arrows and typographic quotes take two or three
        // each, so the limit is stricter than 300 visible characters.
        EXPECT_LE(issue.message.size(), 300u) << c.name;
        if (!c.last_code.empty()) {
            // libxml2 writes the allowed set as {'A1', 'B2'}, so finding the last code with its
            // quotes and the closing brace shows that the technical text reaches the end of the
            // list. For currencies the text looked for is 'ZWL'}.
            EXPECT_NE(issue.technical.find("'" + c.last_code + "'}"), std::string::npos) << c.name << ": " << issue.technical;
            // The counterpart: the list belongs to the technical details, and the short message
            // must not carry its last code.
            EXPECT_EQ(issue.message.find(c.last_code), std::string::npos) << c.name;
        }
    }
}

// ---------------------------------------------------------------------------
// Message rules that libxml2 does not reach easily, on hand-made entries.

struct HandMadeCase {
    const char* name;
    // Just type_name, message and path are filled in here; no row sets a line.
    XmlError entry;
    std::string expected;
};

void PrintTo(const HandMadeCase& test, std::ostream* out) { *out << test.name; }

class XsdMessagesHandMade : public ::testing::TestWithParam<HandMadeCase> {};

// With a null element the text can draw on nothing but the entry itself: its type name, its
// message and its path.
TEST_P(XsdMessagesHandMade, FollowsTheRuleWithoutADocument) {
    const HandMadeCase& test = GetParam();
    EXPECT_EQ(friendly_xsd_error(test.entry, nullptr), test.expected);
}

// The rows show which part of an entry decides. A length error is recognised from the facet named
// in the message or from the type name, but a range error from the type name alone, so
// maxInclusive in the message ends in the general text. A value is picked up after the words "The
// value"; a bare 'x' in front of "is not a valid value" is not shown. Data type words match
// regardless of case, as xs:Integer shows. The subject NIP is recognised from the path, and its
// value 12345678901 gives the count 11.
INSTANTIATE_TEST_SUITE_P(
    Cases, XsdMessagesHandMade,
    ::testing::Values(
        HandMadeCase{"NipPatternWithoutValue",
                     entry("SCHEMAV_CVC_PATTERN_VALID", "Element '{urn:test}NIP': [facet 'pattern'] failed."),
                     "Pole NIP ma nieprawidłowy format NIP (szczegóły techniczne)."},
        HandMadeCase{"SubjectNipFromPathAlone",
                     entry("SCHEMAV_CVC_PATTERN_VALID",
                           "Element 'tns:NIP': [facet 'pattern'] The value '12345678901' is not accepted by the pattern.",
                           "/tns:JPK/tns:Podmiot1/tns:IdentyfikatorPodmiotu/tns:NIP"),
                     "Pole Podmiot1 → IdentyfikatorPodmiotu → NIP (NIP podmiotu): nieprawidłowa wartość "
                     "„12345678901”. NIP ma 11 cyfr zamiast wymaganych 10."},
        HandMadeCase{"PatternWithoutValue",
                     entry("", "Element '{urn:test}Wzor': value not accepted by the pattern '[A-Z]{2}'."),
                     "Pole Wzor ma nieprawidłowy format. Sprawdź wymagany zapis wartości (szczegóły techniczne)."},
        HandMadeCase{"MinLengthByFacetWithoutValue",
                     entry("", "Element '{urn:test}Krotki': [facet 'minLength'] The length is too short."),
                     "Pole Krotki ma za mało znaków. Sprawdź wymaganą długość."},
        HandMadeCase{"MaxLengthByTypeWithValue",
                     entry("SCHEMAV_CVC_MAXLENGTH_VALID", "Element '{urn:test}Dlugi': The value 'abcdef' is long."),
                     "Pole Dlugi ma za dużo znaków (wartość: „abcdef”). Sprawdź dopuszczalną długość."},
        HandMadeCase{"ExclusiveRangeWithoutValue",
                     entry("SCHEMAV_CVC_MINEXCLUSIVE_VALID", "Element '{urn:test}Zakres': too small."),
                     "Pole Zakres ma wartość poza dozwolonym zakresem."},
        HandMadeCase{"RangeIsDecidedByTypeNameOnly",
                     entry("SCHEMAV_CVC_FACET_VALID", "Element '{urn:test}Zakres': [facet 'maxInclusive'] big."),
                     "Pole Zakres jest niezgodne ze schematem XSD. Pełna przyczyna znajduje się w szczegółach "
                     "technicznych."},
        HandMadeCase{"IntegerWord",
                     entry("SCHEMAV_CVC_DATATYPE_VALID_1_2_1", "Element 'Ilosc': 'x' is not a valid value of 'xs:Integer'."),
                     "Pole Ilosc zawiera nieprawidłową wartość. Wpisz poprawną liczbę."},
        HandMadeCase{"DoubleWordWithValue",
                     entry("", "Element 'Ilosc': The value 'x' is not a valid value of the atomic type 'xs:double'."),
                     "Pole Ilosc zawiera nieprawidłową wartość „x”. Wpisz poprawną liczbę."},
        HandMadeCase{"DateTimeWord",
                     entry("SCHEMAV_CVC_DATATYPE_VALID_1_2_1",
                           "Element 'Czas': 'x' is not a valid value of the atomic type 'xs:dateTime'."),
                     "Pole Czas zawiera nieprawidłową wartość. Wpisz poprawną datę."},
        HandMadeCase{"MissingChildWithoutNamespaces",
                     entry("SCHEMAV_ELEMENT_CONTENT", "Element 'Podmiot1': Missing child element(s). Expected is ( NIP )."),
                     "Brakuje wymaganego pola w sekcji Podmiot1."},
        HandMadeCase{"UnexpectedWithoutList",
                     entry("SCHEMAV_ELEMENT_CONTENT", "Element 'Kod': This element is not expected."),
                     "Pole Kod występuje w niewłaściwym miejscu lub nie jest dozwolone w tej sekcji. "
                     "Sprawdź kolejność pól w XML."},
        HandMadeCase{"AttributeInCapitals",
                     entry("", "Element 'Kod': ATTRIBUTE 'x' is not allowed."),
                     "Pole Kod zawiera niedozwolony atrybut XML. Sprawdź jego nazwę."},
        HandMadeCase{"EnumerationComesBeforeMissingChild",
                     entry("SCHEMAV_CVC_ENUMERATION_VALID", "Element 'Kod': Missing child element(s)."),
                     "Pole Kod jest puste. Wpisz prawidłowy kod ze słownika znaczników wskazanego w schemacie "
                     "JPK_KR_PD. Pełna lista dozwolonych wartości jest w szczegółach technicznych."},
        HandMadeCase{"AnythingElseWithoutField",
                     entry("SCHEMAV_CVC_IDC", "Duplicate key-sequence ['1'] in unique identity-constraint."),
                     "Pole wskazane pole jest niezgodne ze schematem XSD. Pełna przyczyna znajduje się w szczegółach "
                     "technicznych."}),
    [](const ::testing::TestParamInfo<HandMadeCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Locating the element.

TEST(XsdMessagesElement, PathWithTheRootsOwnPrefixFindsTheElement) {
    Parsed parsed = validate(SUBJECT_NIP_PREFIXED);
    ASSERT_EQ(parsed.errors.size(), 1u);
    XmlError error = parsed.errors.front();
    // Checks the precondition of this test: the path must use the prefix that the root binds,
    // otherwise the lookup below would be testing something else.
    EXPECT_EQ(error.path, "/tns:JPK/tns:Podmiot1/tns:IdentyfikatorPodmiotu/tns:NIP");
    error.line = 0;  // no line-based rescue: the path alone must do it
    const xmlNode* element = testing::xsd_element(parsed.document.get(), error);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(model::localname(element), "NIP");
    // The parent is checked too, because the schema knows another NIP under Pola and the name
    // alone would not tell the two apart.
    EXPECT_EQ(model::localname(element->parent), "IdentyfikatorPodmiotu");
}

// libxml2 writes the prefix of the element itself; the root need not declare it.
TEST(XsdMessagesElement, TnsPrefixTheRootDoesNotBindIsTakenAsTheRootsNamespace) {
    // In the first document the root does not bind tns at all, in the second it binds it to
    // urn:other. In both, the path's tns has to be resolved to urn:test, the namespace of the root
    // element.
    const std::string documents[] = {
        "<JPK xmlns=\"urn:test\"><tns:Pola xmlns:tns=\"urn:test\"><tns:NIP>12</tns:NIP></tns:Pola></JPK>",
        // Here the root binds tns elsewhere, so the first map evaluates to nothing.
        "<JPK xmlns=\"urn:test\" xmlns:tns=\"urn:other\"><tns:Pola xmlns:tns=\"urn:test\">"
        "<tns:NIP>12</tns:NIP></tns:Pola></JPK>",
    };
    for (const auto& xml : documents) {
        Parsed parsed = validate(xml);
        ASSERT_FALSE(parsed.errors.empty()) << xml;
        XmlError error = parsed.errors.back();
        EXPECT_NE(error.path.find("tns:NIP"), std::string::npos) << error.path;
        error.line = 0;
        const xmlNode* element = testing::xsd_element(parsed.document.get(), error);
        ASSERT_NE(element, nullptr) << xml;
        EXPECT_EQ(model::localname(element), "NIP");
        // The root JPK is left out of the readable path, so it starts at Pola.
        EXPECT_EQ(xsd_readable_path(error, element), "Pola → NIP");
    }
}

TEST(XsdMessagesElement, PathThatFindsNoElementGivesNoElementWithoutLine) {
    Parsed parsed = parse(jpk("<Pola><Kod>ZZ</Kod></Pola>"));
    // In order: a position beyond the children, a text node instead of an element, a name that
    // does not occur, a prefix bound to nothing, a syntax error, and an expression that yields a
    // number.
    const char* paths[] = {"/*/*[7]", "/*/*/*/text()", "/tns:JPK/tns:Brak", "/u:JPK", "/*[", "count(/*)"};
    for (const char* path : paths) {
        XmlError error = entry("SCHEMAV_CVC_ENUMERATION_VALID", "Element '{urn:test}Kod': bad.", path, 0);
        EXPECT_EQ(testing::xsd_element(parsed.document.get(), error), nullptr) << path;
    }
}

TEST(XsdMessagesElement, LineOfTheMessagesFieldFindsTheSingleElement) {
    Parsed parsed = parse("<JPK xmlns=\"urn:test\">\n<Pola>\n<Kod>A1</Kod>\n<Kod>ZZ</Kod>\n</Pola>\n</JPK>");
    const XmlError error = entry("", "Element '{urn:test}Kod': [facet 'enumeration'] The value 'ZZ' is bad.",
                                 "/missing", 4);
    const xmlNode* element = testing::xsd_element(parsed.document.get(), error);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(model::own_text(element), "ZZ");
    // A line with no element of that name, or no line at all, finds nothing.
    EXPECT_EQ(testing::xsd_element(parsed.document.get(), entry("", error.message, "", 2)), nullptr);
    EXPECT_EQ(testing::xsd_element(parsed.document.get(), entry("", error.message, "", 0)), nullptr);
}

TEST(XsdMessagesElement, LineAbove65535IsMatched) {
    const std::string xml = "<JPK xmlns=\"urn:test\">" + std::string(70000, '\n') + "<Pola><Kod>ZZ</Kod></Pola></JPK>";
    Parsed parsed = validate(xml);
    ASSERT_EQ(parsed.errors.size(), 1u);
    XmlError error = parsed.errors.front();
    EXPECT_EQ(error.line, 70001);
    // With the path gone, the line number is the one way left to find the element.
    error.path.clear();
    const xmlNode* element = testing::xsd_element(parsed.document.get(), error);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(model::localname(element), "Kod");
}

// When name and line fit two elements, the search must give null rather than pick one, since the
// wrong element would put a wrong value or account into the message.
TEST(XsdMessagesElement, OneLineDocumentWithTwoSameNamedElementsGivesNone) {
    Parsed parsed = parse(jpk("<Pola><Kod>A1</Kod><Kod>ZZ</Kod></Pola>"));
    const XmlError error = entry("SCHEMAV_CVC_ENUMERATION_VALID",
                                 "Element '{urn:test}Kod': [facet 'enumeration'] The value 'ZZ' is not an element "
                                 "of the set {'A1', 'B2'}.",
                                 "/tns:JPK/tns:Sekcja/tns:Kod[2]", 1);
    EXPECT_EQ(testing::xsd_element(parsed.document.get(), error), nullptr);
    EXPECT_EQ(xsd_field(error, nullptr), "Kod");
    // Without an element the location is read from the path text: the root step is dropped,
    // prefixes are removed and the position [2] is kept.
    EXPECT_EQ(xsd_readable_path(error, nullptr), "Sekcja → Kod[2]");
    // The element's text decides the enumeration wording, so with null the blank form appears
    // although the message quotes 'ZZ'. The count of 2 still appears because it is taken from the
    // set {'A1', 'B2'} in the message.
    EXPECT_EQ(friendly_xsd_error(error, testing::xsd_element(parsed.document.get(), error)), "Pole Kod" + ENUM_BLANK);
}

// The same document as the real case EnumerationInAccountRecord, where the located element adds
// „ZZ” and account 130. Passing null must drop both, which shows that the message function does no
// search of its own.
TEST(XsdMessagesElement, GivenNoElementTheMessageDoesNotLocateOne) {
    Parsed parsed = validate(jpk("<ZOiS><ZOiS3><S_1>130</S_1><S_2>Kasa</S_2><S_12_1>ZZ</S_12_1></ZOiS3></ZOiS>"));
    ASSERT_EQ(parsed.errors.size(), 1u);
    // Without the element there is no text to examine and no account record around it.
    EXPECT_EQ(friendly_xsd_error(parsed.errors.front(), nullptr),
              "Pole S_12_1 (podstawowy znacznik konta)" + ENUM_BLANK);
}

// ---------------------------------------------------------------------------
// The pieces of a message.

TEST(XsdMessagesField, ComesFromElementThenMessageThenDefault) {
    // The name is taken from a quoted place directly followed by a colon, without its namespace or
    // prefix. A name cannot start with a digit, so 9abc gives abc. If nothing usable is found, the
    // stock words "wskazane pole" stand in.
    const struct {
        std::string message;
        std::string field;
    } cases[] = {
        {"Element '{urn:test}NIP': bad.", "NIP"},
        {"Element 'tns:S_12_1': bad.", "S_12_1"},
        {"Element 'Pole.x-1': bad.", "Pole.x-1"},
        {"Element '{urn:test}9abc': bad.", "abc"},
        // An attribute's place yields no name; the search moves on to the next element.
        {"Element 'X', attribute 'y': The attribute 'y' is not allowed.", "wskazane pole"},
        {"Element 'X', attribute 'y': see Element '{urn:test}Kod': bad.", "Kod"},
        {"Element '{urn:test}': bad.", "wskazane pole"},
        {"Duplicate key.", "wskazane pole"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(xsd_field(entry("", test.message), nullptr), test.field) << test.message;
    }
    Parsed parsed = parse(jpk("<Pola><Kod>A1</Kod></Pola>"));
    const xmlNode* pola = model::child_element(xmlDocGetRootElement(parsed.document.get()), "Pola");
    // The message names Kod but the element passed in is Pola: a given element takes precedence
    // over the message.
    EXPECT_EQ(xsd_field(entry("", "Element '{urn:test}Kod': bad."), pola), "Pola");
}

TEST(XsdMessagesReadablePath, ElementAncestorsOrPathSteps) {
    // Six nested levels, two more than a readable path shows, so both the dropped root and the cut
    // at the top can be seen.
    Parsed parsed = parse("<tns:JPK xmlns:tns=\"urn:test\"><A><B><C><D><E/></D></C></B></A></tns:JPK>");
    const xmlNode* root = xmlDocGetRootElement(parsed.document.get());
    // Follows first children down to E. This works because the document has no white space between
    // tags, which would become text nodes in the way.
    const xmlNode* e = root;
    while (e->children != nullptr) e = e->children;
    const XmlError no_path = entry("", "");
    // The last four names are kept, so A falls away along with the root.
    EXPECT_EQ(xsd_readable_path(no_path, e), "B → C → D → E");
    EXPECT_EQ(xsd_readable_path(no_path, model::child_element(root, "A")), "A");

    // Rows on reading a path as text: the last four usable steps remain, so /JPK/a/b[2]/c/d/e
    // loses a. Steps that name no element are skipped, such as *, text() and @foo, and so are
    // malformed ones such as p:q:r, s[x] and t[]. JPK is dropped wherever it stands, even as the
    // last step with a position.
    const struct {
        std::string path;
        std::string location;
    } cases[] = {
        {"/tns:JPK/tns:ZOiS/tns:ZOiS7[1]/tns:S_12_1", "ZOiS → ZOiS7[1] → S_12_1"},
        {"/JPK/a/b[2]/c/d/e", "b[2] → c → d → e"},
        {"/*/*[3]/tns:Kod/text()", "Kod"},
        {"//x:Pola/@foo/tns:JPK[1]", "Pola"},
        {"/p:q:r/s[x]/t[]/u", "u"},
        {"", ""},
    };
    // The root itself has no name worth showing, so its location comes from the path.
    for (const auto& test : cases) {
        EXPECT_EQ(xsd_readable_path(entry("", "", test.path), root), test.location) << test.path;
        // A null element and the root element must lead to the same result, since neither supplies
        // a name of its own.
        EXPECT_EQ(xsd_readable_path(entry("", "", test.path), nullptr), test.location) << test.path;
    }
}

TEST(XsdMessagesInvalidValue, QuotedValueOrTextOfAChildlessElement) {
    // One child of Pola for each kind of content: text with spaces around it, nothing at all, and
    // text beside a child element, a comment or a processing instruction.
    Parsed parsed = parse(jpk("<Pola><Kwota> 1,5 </Kwota><Pusty/><Zlozony>x<A/></Zlozony><Uwaga>x<!--c--></Uwaga>"
                              "<Instr>x<?pi?></Instr></Pola>"));
    const xmlNode* pola = model::child_element(xmlDocGetRootElement(parsed.document.get()), "Pola");
    // The value is quoted here without the words "The value" before it, so it is not taken from
    // the message and has to come from the element.
    const std::string datatype = "Element 'Kwota': '1,5' is not a valid value of the atomic type 'xs:decimal'.";
    const struct {
        const char* name;
        std::string message;
        // Name of the child of Pola to pass in, or null for a call without an element.
        const char* element;
        // No value and an empty string are different answers: nullopt means that the value is not
        // known, "" that it is known to be empty, as for the element Pusty.
        std::optional<std::string> value;
    } cases[] = {
        {"quoted", "Element 'X': [facet 'pattern'] The value 'abc' is not accepted.", nullptr, "abc"},
        {"quoted empty", "Element 'X': The value '' is bad.", "Kwota", ""},
        {"quoted after a non-word", "Element 'X': (The value 'a b' is bad.", nullptr, "a b"},
        {"not at word start", "Element 'X': XThe value 'abc' is not accepted by the pattern.", "Kwota", " 1,5 "},
        {"element text untrimmed", datatype, "Kwota", " 1,5 "},
        {"facet message", "Element 'X': [facet 'maxLength'] too long.", "Kwota", " 1,5 "},
        {"empty element", datatype, "Pusty", ""},
        {"element with child element", datatype, "Zlozony", std::nullopt},
        {"element with comment", datatype, "Uwaga", std::nullopt},
        {"element with instruction", datatype, "Instr", std::nullopt},
        {"no element", datatype, nullptr, std::nullopt},
        {"not about a value", "Element 'Kwota': This element is not expected.", "Kwota", std::nullopt},
    };
    for (const auto& test : cases) {
        // A row without an element name must not reach child_element, hence the test for null
        // first.
        const xmlNode* element = test.element ? model::child_element(pola, test.element) : nullptr;
        // Text from the element is returned with its spaces, " 1,5 ", so any trimming is left to
        // the callers. A quoted value wins over the element: '' gives an empty string even though
        // Kwota has text.
        EXPECT_EQ(xsd_invalid_value(entry("", test.message), element), test.value) << test.name;
    }
}

TEST(XsdMessagesDisplayValue, EscapesLineBreaksAndCutsByCodePoints) {
    // Escaping comes before cutting: "abcd" with a line break becomes six characters, and a
    // maximum of 5 leaves "abcd\" plus the ellipsis. The ellipsis is added on top of the maximum,
    // so 131 letters give 130 and the sign. Counting goes by code points; by bytes, 130 letters
    // „ł” would already be 260.
    const struct {
        std::string value;
        std::size_t maximum;
        std::string shown;
    } cases[] = {
        {"a\r\nb\tc", 130, "a\\r\\nb\\tc"},
        {repeat("x", 130), 130, repeat("x", 130)},
        {repeat("ł", 131), 130, repeat("ł", 130) + "…"},
        {repeat("x", 200), 130, repeat("x", 130) + "…"},
        {repeat("x", 400), 300, repeat("x", 300) + "…"},
        {"abcd\n", 5, "abcd\\…"},  // the escape counts as two characters
        {"", 130, ""},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(xsd_display_value(test.value, test.maximum), test.shown) << test.value;
    }
    // Called without a maximum, the function cuts at 130.
    EXPECT_EQ(xsd_display_value(repeat("x", 131)), repeat("x", 130) + "…");
}

TEST(XsdMessagesExpectedFields, NamesAfterNamespaceOrPrefix) {
    // Names are read after "Expected is" and need a namespace or a prefix directly before them, so
    // the plain A, B and the name behind a space give nothing. Repeated names are listed once, and
    // from the seven names A to G the first five are kept.
    const struct {
        std::string message;
        std::vector<std::string> fields;
    } cases[] = {
        {"Element '{u}X': This element is not expected. Expected is one of ( {u}A, {u}B, {u}A ).", {"A", "B"}},
        {"Expected is one of ( {u}A, {u}B, {u}C, {u}D, {u}E, {u}F, {u}G ).", {"A", "B", "C", "D", "E"}},
        {"Missing child element(s). Expected is ( A, B ).", {}},
        {"Expected is ( tns:S_1, x:S_2.a-b, {urn:a:b}C )", {"S_1", "S_2.a-b", "C"}},
        {"Expected is ( {http://x} A, {http://y}9B )", {}},
        {"Element '{u}Q': Missing child element(s).", {}},
        {"Element '{u}Q': ( {u}Before ) Expected is ( {u}After ).", {"After"}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(expected_fields(test.message), test.fields) << test.message;
    }
}

TEST(XsdMessagesAccount, NearestRecordZOiS1ToZOiS8) {
    // Beside a complete ZOiS3 record there are three neighbours: ZOiS9 outside the range, ZOiS1
    // without a number, and ZOiS10, whose name merely begins like ZOiS1. The spaces around 130 and
    // the line break after Kasa check the trimming.
    Parsed parsed = parse(jpk(
        "<ZOiS><ZOiS3><S_1> 130 </S_1><S_2>Kasa\n</S_2><S_12_1><X/></S_12_1></ZOiS3>"
        "<ZOiS9><S_1>900</S_1><S_2>Inne</S_2><S_12_1/></ZOiS9>"
        "<ZOiS1><S_2>Bez numeru</S_2><S_12_1/></ZOiS1><ZOiS10><S_1>10</S_1><S_12_1/></ZOiS10></ZOiS>"));
    const xmlNode* zois = model::child_element(xmlDocGetRootElement(parsed.document.get()), "ZOiS");
    // Two levels below the record, so the search has to climb through S_12_1 before it meets
    // ZOiS3.
    const xmlNode* deep = model::child_element(model::child_element(model::child_element(zois, "ZOiS3"), "S_12_1"), "X");
    using Identity = std::pair<std::string, std::string>;
    EXPECT_EQ(xsd_account_identity(deep), Identity("130", "Kasa"));
    EXPECT_EQ(xsd_account_context(deep), " (konto 130)");
    // The record itself counts as well: the search starts at the given element, not at its parent.
    EXPECT_EQ(xsd_account_identity(model::child_element(zois, "ZOiS3")), Identity("130", "Kasa"));

    // Elements with no record at or above them: inside ZOiS9 and ZOiS10, the container ZOiS
    // itself, and null. All must give an empty identity and no context text.
    const xmlNode* without_account[] = {model::child_element(model::child_element(zois, "ZOiS9"), "S_12_1"), zois,
                                        model::child_element(model::child_element(zois, "ZOiS10"), "S_12_1"), nullptr};
    for (const xmlNode* element : without_account) {
        EXPECT_EQ(xsd_account_identity(element), Identity()) << model::localname(element);
        EXPECT_EQ(xsd_account_context(element), "") << model::localname(element);
    }
    const xmlNode* unnumbered = model::child_element(model::child_element(zois, "ZOiS1"), "S_12_1");
    // The record is found, so its name is returned even though the number is missing.
    EXPECT_EQ(xsd_account_identity(unnumbered), Identity("", "Bez numeru"));
    // The context text is built around the number, so without one it stays empty instead of
    // showing empty brackets.
    EXPECT_EQ(xsd_account_context(unnumbered), "");
}

// ---------------------------------------------------------------------------
// The XPath helper.

TEST(XsdMessagesXPath, NodesOrNothingWhenEvaluationFails) {
    Parsed parsed = parse("<t:JPK xmlns:t=\"urn:test\"><t:A>1</t:A><t:A>2</t:A></t:JPK>");
    // Prefixes in an expression are resolved through this map, and the standard error stream is
    // captured from here on so that the last line can check that nothing was printed.
    const testing::NamespaceBindings t = {{"t", "urn:test"}};
    ::testing::internal::CaptureStderr();

    auto both = testing::evaluate_xpath(parsed.document.get(), "/t:JPK/t:A", t);
    // Fatal checks, because the lines below dereference the optional and read its second node.
    ASSERT_TRUE(both.has_value());
    ASSERT_EQ(both->size(), 2u);
    EXPECT_EQ(model::own_text((*both)[1]), "2");

    auto none = testing::evaluate_xpath(parsed.document.get(), "/t:JPK/t:B", t);
    // An expression that matches nothing still succeeds: the result is an empty list, not a
    // missing one. Callers can thus tell "no such node" from "could not be evaluated".
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());

    // From here on evaluation itself fails: an unbound prefix, a syntax error, a number instead of
    // nodes, no bindings, no document. The case without bindings shows that the document's own
    // declaration of t is not used.
    EXPECT_FALSE(testing::evaluate_xpath(parsed.document.get(), "/u:JPK", t).has_value());
    EXPECT_FALSE(testing::evaluate_xpath(parsed.document.get(), "/t:JPK/t:A[", t).has_value());
    EXPECT_FALSE(testing::evaluate_xpath(parsed.document.get(), "count(/t:JPK/t:A)", t).has_value());
    EXPECT_FALSE(testing::evaluate_xpath(parsed.document.get(), "/t:JPK", {}).has_value());
    EXPECT_FALSE(testing::evaluate_xpath(nullptr, "/*", {}).has_value());

    // Namespace nodes are copies owned by the result, so they are not handed out.
    auto namespaces = testing::evaluate_xpath(parsed.document.get(), "/*/namespace::*", {});
    // The root has at least its t declaration as a namespace node, so the evaluation succeeds and
    // the empty list comes from leaving such nodes out.
    ASSERT_TRUE(namespaces.has_value());
    EXPECT_TRUE(namespaces->empty());

    // By default libxml2 prints XPath errors to the standard error stream. The helper must keep it
    // silent, and this check has to come after all the failing calls to cover them.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace veltrona::core
