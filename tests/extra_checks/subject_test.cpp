/*
 * Proves that a NIP or REGON in Podmiot1/IdentyfikatorPodmiotu that fails its test is reported,
 * and that a missing or blank one is not. The tests build a small document, run it and compare the
 * whole list of findings in order, so an extra finding fails too. The last test parses the text
 * itself, because it passes its own NIP predicate.
 */
#include "checked_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrona::extra_checks::testing {
namespace {

std::string subject(const std::string& identifiers) {
    return jpk({"<Podmiot1>", "<IdentyfikatorPodmiotu>" + identifiers + "</IdentyfikatorPodmiotu>", "</Podmiot1>"});
}

TEST(ExtraChecksSubject, InvalidNipThenInvalidRegonWithPathAndValue) {
    // Both check digits are one off: 5260250275 should end in 4 and 123456784 in 5. The spaces
    // around the REGON are gone from the expected text, so the value is trimmed before it is
    // reported.
    const model::FileResult result = check(subject("<NIP>5260250275</NIP><REGON> 123456784 </REGON>"));
    EXPECT_EQ(describe_all(result),
              (std::vector<std::string>{
                  "BŁĄD | DANE PODMIOTU | NIEPOPRAWNY_NIP_PODMIOTU | Podmiot1 → IdentyfikatorPodmiotu → NIP: "
                  "'5260250275'; niepoprawny polski NIP (format lub suma kontrolna). | 3 | "
                  "pole=Podmiot1 → IdentyfikatorPodmiotu → NIP | wartosc=5260250275",
                  "BŁĄD | DANE PODMIOTU | NIEPOPRAWNY_REGON_PODMIOTU | Podmiot1 → IdentyfikatorPodmiotu → REGON: "
                  "'123456784'; niepoprawna dlugosc lub cyfra kontrolna REGON. | 3 | "
                  "pole=Podmiot1 → IdentyfikatorPodmiotu → REGON | wartosc=123456784",
              }));
}

TEST(ExtraChecksSubject, WhichIdentifiersAreReported) {
    struct Case {
        const char* name;
        std::string xml;
        std::vector<std::string> expected;
    };
    // A no-break space counts as blank. Ten zeros are reported although their check digit agrees,
    // and a PL prefix makes a good NIP invalid.
    const std::vector<Case> cases = {
        {"valid NIP and nine-digit REGON", subject("<NIP>5260250274</NIP><REGON>123456785</REGON>"), {}},
        {"valid fourteen-digit REGON", subject("<NIP>5260250274</NIP><REGON>12345678512347</REGON>"), {}},
        {"empty and blank identifiers", subject("<NIP></NIP><REGON> \u00A0</REGON>"), {}},
        {"absent identifiers", subject(""), {}},
        {"no IdentyfikatorPodmiotu", jpk({"<Podmiot1><NIP>1</NIP></Podmiot1>"}), {}},
        {"no Podmiot1", jpk({"<IdentyfikatorPodmiotu><NIP>1</NIP></IdentyfikatorPodmiotu>"}), {}},
        {"NIP only", subject("<NIP>PL5260250274</NIP><REGON>123456785</REGON>"), {"NIEPOPRAWNY_NIP_PODMIOTU"}},
        {"REGON only", subject("<REGON>12345678</REGON>"), {"NIEPOPRAWNY_REGON_PODMIOTU"}},
        {"prefixed elements are matched by local name",
         subject("<etd:NIP xmlns:etd=\"http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/09/13/eD/DefinicjeTypy/\">"
                 "0000000000</etd:NIP>"),
         {"NIEPOPRAWNY_NIP_PODMIOTU"}},
    };
    for (const Case& c : cases) EXPECT_EQ(codes(check(c.xml)), c.expected) << c.name;
}

TEST(ExtraChecksSubject, NipIsJudgedByTheGivenTest) {
    model::FileResult result("a.xml");
    platform::XmlParseOutcome parsed = platform::parse_xml_memory(subject("<NIP>5260250274</NIP>"));
    ASSERT_TRUE(parsed.document);
    // This NIP is valid, so the finding can come only from the predicate, which refuses
    // everything. The temporary tree copy lives until the call ends.
    check_extra_xml(platform::XmlTreeCopy(xmlDocGetRootElement(parsed.document.get())).top(), result, [](std::string_view) { return false; });
    EXPECT_EQ(codes(result), std::vector<std::string>{"NIEPOPRAWNY_NIP_PODMIOTU"});
}

}  // namespace
}  // namespace veltrona::extra_checks::testing
