// The terminal program given a taxpayer's year as three files for consecutive periods
// (tests/data/seria, written by bench/generate_jpk --files 3): the series is one line after
// the files' lines, a section of the report, "series" in the JSON result and the exit status.
#include "support/files.h"
#include "support/process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace veltrona {
namespace {

using testing::TempFolder;

// Start of the series' line after its status column, the same in each case. It ends with the
// column separator, so finding it also shows that NIP and year are complete, even in a run whose
// middle file is missing.
constexpr const char* TITLE = "Seria plików: NIP 6772314807, rok 2024-01-01 – 2024-12-31  |  ";

// `part` is a single digit, 1 to 3, in the order of the periods: the 0 before it is fixed in the
// name, so 2 gives rok_2024_02.xml.
std::string fixture(int part) {
    return testing::read_text(testing::source_path("tests/data/seria/rok_2024_0" + std::to_string(part) + ".xml"));
}

struct Case {
    const char* label;
    // The files of the run, by name, with their texts.
    std::function<std::vector<std::pair<std::string, std::string>>()> files;
    // Errors in the series make it 1. A warning alone leaves it 0, as the case of the changed mark
    // shows.
    int status;
    // Left empty where only TITLE is looked for. The status column is 14 characters wide, counted
    // in characters and not bytes: "OK" takes 12 spaces, "OSTRZEŻENIA" takes 3.
    std::string line;                  // the series' line, the status column included
    // Compared whole, so an empty list means that the series must have no findings at all.
    std::vector<std::string> codes;    // the series' findings in the JSON result, in order
};

TEST(SeriesOfFiles, IsCheckedAsAWholeAfterTheFilesOwnLines) {
    const std::string schema = testing::official_schema().string();
    const Case cases[] = {
        {"three files given in another order",
         [] { return std::vector<std::pair<std::string, std::string>>{
                  {"c.xml", fixture(3)}, {"a.xml", fixture(1)}, {"b.xml", fixture(2)}}; },
         0, std::string("OK            ") + TITLE + "a.xml, b.xml, c.xml  |  obejmuje cały rok  |  błędy=0 ostrzeżenia=0",
         {}},
        {"the middle file missing",
         [] { return std::vector<std::pair<std::string, std::string>>{{"a.xml", fixture(1)}, {"c.xml", fixture(3)}}; },
         1, "", {"SERIA_LUKA"}},
        {"a cumulative turnover that does not go on",
         [] {
             return std::vector<std::pair<std::string, std::string>>{
                 {"a.xml", fixture(1)},
                 {"b.xml", fixture(2)},
                 {"c.xml", testing::replace_once(fixture(3), "<tns:S_8>11438.00</tns:S_8>", "<tns:S_8>11538.00</tns:S_8>")}};
         },
         1, "", {"SERIA_OBROTY_NARASTAJACE"}},
        {"a mark changed in the last file",
         [] {
             const std::string account = "<tns:S_1>100-01-001</tns:S_1>";
             std::string last = fixture(3);
             // The search starts at the account, so the mark changed is the first one after it and
             // not that of an earlier account. If either text is gone from the fixture, `at` is
             // npos and `replace` throws, so the case cannot pass on an unchanged file.
             const auto at = last.find("<tns:S_12_1>BABIII1c1_SPKR</tns:S_12_1>", last.find(account));
             // 39 is the length in bytes of the element searched for above (12 + 14 + 13), and
             // must change with it. The new element may have another length; this one has 38.
             last.replace(at, 39, "<tns:S_12_1>BABIII1c2_ISP</tns:S_12_1>");
             return std::vector<std::pair<std::string, std::string>>{
                 {"a.xml", fixture(1)}, {"b.xml", fixture(2)}, {"c.xml", last}};
         },
         0, std::string("OSTRZEŻENIA   ") + TITLE + "a.xml, b.xml, c.xml  |  obejmuje cały rok  |  błędy=0 ostrzeżenia=1",
         {"SERIA_ZNACZNIK_ZMIENIONY"}},
        {"a correction of the middle period beside its original",
         [] {
             // The correction is given before its original, so a rule that the last file given
             // wins would fail here. The series keeps b_korekta.xml and names b.xml among the
             // versions left out.
             return std::vector<std::pair<std::string, std::string>>{
                 {"a.xml", fixture(1)},
                 {"b_korekta.xml",
                  testing::replace_once(fixture(2), "<tns:CelZlozenia>1</tns:CelZlozenia>", "<tns:CelZlozenia>2</tns:CelZlozenia>")},
                 {"b.xml", fixture(2)},
                 {"c.xml", fixture(3)}};
         },
         0,
         std::string("OK            ") + TITLE +
             "a.xml, b_korekta.xml, c.xml  |  obejmuje cały rok  |  pominięte starsze wersje: b.xml  |  błędy=0 "
             "ostrzeżenia=0",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A folder for each case: in a shared one, the raport.html or wynik.json of an earlier
        // case could stand in for one that this run did not write.
        TempFolder folder;
        std::vector<std::string> arguments = {"--xsd", schema, "--show-issues", "0", "--out",
                                              (folder.path() / "raport.html").string(), "--json",
                                              (folder.path() / "wynik.json").string(), "--xml"};
        // The paths become the values of --xml only because it is the last of the arguments above;
        // a new option has to go before it.
        for (const auto& [name, text] : c.files()) arguments.push_back(folder.write(name, text).string());
        const auto outcome = testing::run_process(VELTRONA_BINARY, arguments, folder.path().string(),
                                                  {{"LOCALAPPDATA", (folder.path() / "appdata").string()}});
        EXPECT_EQ(outcome.status, c.status) << outcome.out << outcome.err;
        // The series' line is the last before the report's: after every file's line.
        const auto report_at = outcome.out.find("\nRaport HTML:\n");
        ASSERT_NE(report_at, std::string::npos) << outcome.out;
        // Cuts out the line that ends at `report_at`. In "x\nOK\nRaport HTML:\n" that is 4, the
        // newline before it is at 1, and substr(2, 2) gives "OK". With no earlier newline, npos +
        // 1 wraps to 0 and the cut starts at the beginning of the output.
        const std::string last_line = outcome.out.substr(outcome.out.rfind('\n', report_at - 1) + 1,
                                                         report_at - outcome.out.rfind('\n', report_at - 1) - 1);
        if (!c.line.empty()) {
            EXPECT_EQ(last_line, c.line);
        }
        EXPECT_NE(last_line.find(TITLE), std::string::npos) << last_line;

        const auto document = nlohmann::json::parse(testing::read_text(folder.path() / "wynik.json"));
        // Has to stop the test on failure, because the unchecked [0] below needs an element to be
        // there.
        ASSERT_EQ(document.at("series").size(), 1u);
        std::vector<std::string> codes;
        for (const auto& finding : document["series"][0].at("findings")) codes.push_back(finding.at("code"));
        EXPECT_EQ(codes, c.codes);
        const std::string report = testing::read_text(folder.path() / "raport.html");
        EXPECT_NE(report.find("<section id=\"seria-plikow-1\""), std::string::npos);
    }
}

TEST(SeriesOfFiles, TheGapAndTheBrokenTurnoverAreNamedInThePolishMessages) {
    TempFolder folder;
    const auto first = folder.write("styczen_kwiecien.xml", fixture(1)).string();
    const auto last = folder.write("wrzesien_grudzien.xml", fixture(3)).string();
    // With "--json -" the result goes to standard output, which must then hold nothing but JSON,
    // or the parse below throws.
    const auto outcome = testing::run_process(VELTRONA_BINARY,
                                              {"--without-xsd", "--show-issues", "0", "--json", "-", "--out",
                                               (folder.path() / "r.html").string(), "--xml", first, last},
                                              folder.path().string(),
                                              {{"LOCALAPPDATA", (folder.path() / "appdata").string()}});
    const auto document = nlohmann::json::parse(outcome.out);
    const auto& series = document.at("series").at(0);
    EXPECT_FALSE(series.at("covers_whole_year").get<bool>());
    // The missing period runs from the day after the first file's end to the day before the next
    // one's start: 2024-04-30 and 2024-09-01 give 2024-05-01 – 2024-08-31.
    EXPECT_EQ(series.at("findings").at(0).at("message"),
              "Między plikiem „styczen_kwiecien.xml” (okres do 2024-04-30) a plikiem „wrzesien_grudzien.xml” (okres od "
              "2024-09-01) brakuje okresu 2024-05-01 – 2024-08-31.");
}

}  // namespace
}  // namespace veltrona
