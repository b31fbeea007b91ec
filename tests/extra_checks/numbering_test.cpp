/*
 * Tests the search for gaps in the entry numbers of each journal. A table of (journal, number)
 * pairs is turned into a document, checked, and the full descriptions are compared with those
 * built by gap, so text, order and line numbers all count.
 */
#include "checked_document.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace veltrona::extra_checks::testing {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;  // (D_2, D_1) in document order

// Each entry on its own line (line 2 onwards), with a posting that draws no finding.
std::string journal_of(const Entries& entries) {
    std::string xml = "<JPK>\n";
    for (const auto& [journal, number] : entries) {
        // The pair holds the journal first, while the XML writes the number first. Texts are
        // inserted unescaped, so a case must not use an ampersand or a less-than sign.
        xml += "<Dziennik><D_1>" + number + "</D_1><D_2>" + journal +
               "</D_2><KontoZapis><Z_1>1</Z_1><Z_4>1</Z_4></KontoZapis></Dziennik>\n";
    }
    return xml + "</JPK>\n";
}

// The journal comes already quoted, because the quoting depends on the name: one with an
// apostrophe is shown in double quotes. The line is that of the journal's first numeric entry.
std::string gap(const std::string& journal, const std::string& first, const std::string& last,
                const std::string& missing, int line) {
    return "OSTRZEŻENIE | DZIENNIK | LUKA_NUMERACJI_D1 | D_2=" + journal + ": w numerycznej sekwencji D_1 od " +
           first + " do " + last + " brakuje " + missing +
           " numerow. Sprawdz, czy zapis nie zostal pominiety. | " + std::to_string(line);
}

TEST(ExtraChecksNumberingGaps, NumericEntryNumbersOfEachJournal) {
    struct Case {
        const char* name;
        Entries entries;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"one number missing", {{"A", "1"}, {"A", "2"}, {"A", "4"}}, {gap("'A'", "1", "4", "1", 2)}},
        {"unsorted, at the first numeric entry", {{"A", "X"}, {"A", "9"}, {"A", "3"}, {"A", "5"}},
         {gap("'A'", "3", "9", "4", 3)}},
        {"leading zeros dropped", {{"A", "007"}, {"A", "7"}, {"A", "009"}}, {gap("'A'", "7", "9", "1", 2)}},
        {"repeats are no gap", {{"A", "1"}, {"A", "2"}, {"A", "2"}, {"A", "3"}}, {}},
        {"one distinct value only", {{"A", "5"}, {"A", "05"}}, {}},
        {"one numeric entry only", {{"A", "FV/1"}, {"A", "1"}, {"A", "FV/3"}}, {}},
        {"non-numeric numbers left out", {{"A", "1"}, {"A", "FV/2"}, {"A", " 3"}, {"A", "2"}, {"A", "-3"}}, {}},
        {"19 digits left out", {{"A", "1"}, {"A", "1000000000000000000"}}, {}},
        {"18 digits taken", {{"A", "999999999999999997"}, {"A", "999999999999999999"}},
         {gap("'A'", "999999999999999997", "999999999999999999", "1", 2)}},
        {"non-ASCII digits left out", {{"A", "1"}, {"A", "\xD9\xA3"}}, {}},
        {"journals apart, in order of their first numeric entry",
         {{"A", "FV/1"}, {"B", "10"}, {"A", "1"}, {"B", "20"}, {"A", "3"}, {"C", "5"}, {"C", "6"}},
         {gap("'B'", "10", "20", "9", 3), gap("'A'", "1", "3", "1", 4)}},
        {"journal names in quoted form", {{"Kasa 'K'", "1"}, {"Kasa 'K'", "3"}},
         {gap("\"Kasa 'K'\"", "1", "3", "1", 2)}},
    };
    for (const Case& c : cases) EXPECT_EQ(describe_all(check(journal_of(c.entries))), c.expected) << c.name;
}

}  // namespace
}  // namespace veltrona::extra_checks::testing
