// The real terminal program over 2,000 files, each beyond both in-memory limits of its
// result, with a descriptor limit far below the number of spools the run holds.
#include "pipeline/pipeline.h"
#include "schema_setup/schema.h"
#include "support/files.h"
#include "support/hostile_inputs_table.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

namespace veltrona {
namespace {

namespace fs = std::filesystem;

// Builds 2,000 XML files with the same number of defects, runs the real program over them under a
// limit of 256 open descriptors, and checks that the report is complete. The expected counts come
// from validating three of the files inside the test process first. The finished report is then
// walked section by section, comparing the totals it states and the rows it contains with those
// counts. The observed figures finally go into one sentence that must equal the documented
// outcome.
constexpr int FILES = 2000;
// 135 accounts with three defects give 405 findings and 405 rows, just above the floors of 400 and
// 350 asserted below; lowering this number can break those assertions.
constexpr int ACCOUNTS = 135;  // each account: a wrong balance and two turnovers without postings

// An account whose closing balance misses its turnovers and whose turnovers have no postings:
// three findings and three reconciliation rows.
std::string broken_account(int file, int account) {
    // Codes run from "90" to "9134" and do not repeat within a file. The file number goes into the
    // account's name alone, so the files differ in text but not in their number of findings.
    std::string code = "9" + std::to_string(account);
    // The turnovers of 10.00 and 5.00 leave 5.00, while the balance after them is given as 1.00.
    return "<tns:ZOiS7><tns:S_1>" + code + "</tns:S_1><tns:S_2>Konto testowe " + std::to_string(file) +
           "</tns:S_2><tns:S_3>" + code + "</tns:S_3><tns:S_4>0.00</tns:S_4><tns:S_5>0.00</tns:S_5><tns:S_6>10.00</tns:S_6><tns:S_7>5.00</tns:S_7>"
           "<tns:S_8>10.00</tns:S_8><tns:S_9>5.00</tns:S_9><tns:S_10>1.00</tns:S_10><tns:S_11>0.00</tns:S_11>"
           "<tns:S_12_1>INNE</tns:S_12_1></tns:ZOiS7>\n";
}

std::string file_name(int file) {
    char name[32];
    // Four digits with leading zeros, as in plik_0001.xml, make name order equal number order. The
    // name must stay free of spaces, because the report check reads it up to the first space.
    std::snprintf(name, sizeof name, "plik_%04d.xml", file);
    return name;
}

std::string document(const std::string& sample, int file) {
    std::string accounts;
    for (int account = 0; account < ACCOUNTS; ++account) accounts += broken_account(file, account);
    // Inserts the accounts just before the section's closing tag. The account's own closing tag,
    // </tns:ZOiS7>, does not match the text searched for.
    return testing::replace_once(sample, "</tns:ZOiS>", accounts + "</tns:ZOiS>");
}

// The number after `label` in `text`, searching from `from`; -1 when absent.
long number_after(const std::string& text, const std::string& label, std::size_t from, std::size_t to) {
    std::size_t at = text.find(label, from);
    // A hit at or beyond `to` belongs to a later section and counts as absent, so one section
    // cannot borrow the number of the next.
    if (at == std::string::npos || at >= to) return -1;
    // stol reads the leading digits and stops at the first other character. The 20-character cut
    // avoids copying the remainder of a very large report.
    return std::stol(text.substr(at + label.size(), 20));
}

// Counts the matches that begin in the range from `from` up to, but not including, `to`. A `from`
// of npos gives 0, which the caller relies on when a heading is missing.
std::size_t count_between(const std::string& text, const std::string& what, std::size_t from, std::size_t to) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what, from); at != std::string::npos && at < to; at = text.find(what, at + 1))
        ++count;
    return count;
}

TEST(TerminalProgramScale, TwoThousandOverflowingFilesUnderALowDescriptorLimit) {
    testing::TempFolder folder;
    const fs::path inputs = folder.path() / "pliki";
    fs::create_directories(inputs);
    const std::string sample = testing::valid_sample();
    for (int file = 1; file <= FILES; ++file) testing::write_text(inputs / file_name(file), document(sample, file));

    // What the engine finds in one file: every file is built the same way.
    const auto schema = schema_setup::compile_schema(testing::official_schema());
    // -1 marks counts not yet known; the first file validated sets them and the others must agree.
    std::int64_t expected_issues = -1, expected_rows = -1;
    // Files 1, 1000 and 2000 stand for the whole set, which spares validating every file twice.
    for (int file : {1, FILES / 2, FILES}) {
        auto result = pipeline::validate_file(inputs / file_name(file), testing::official_schema(), &schema);
        if (expected_issues < 0) {
            expected_issues = result.issues_total();
            expected_rows = result.reconciliation_total();
        }
        EXPECT_EQ(result.issues_total(), expected_issues) << file;
        EXPECT_EQ(result.reconciliation_total(), expected_rows) << file;
    }
    // Stops here if the files have become too small to put the program's limits to the test,
    // before the long run starts.
    ASSERT_GT(expected_issues, 400);
    ASSERT_GT(expected_rows, 350);

    // 256 descriptors, against the 4,000 spools of the run's results.
    const fs::path report = folder.path() / "raport.html";
    // With sh -c the first word after the script becomes $0, here the program, and the rest become
    // "$@". The limit thus applies to the shell and what it runs, not to the test process. exec
    // replaces the shell, so the status is the program's own, and && prevents a run without the
    // limit.
    auto outcome = testing::run_process(
        "/bin/sh",
        {"-c", "ulimit -n 256 && exec \"$0\" \"$@\"", VELTRONA_BINARY, "--folder", inputs.string(), "--xsd",
         testing::official_schema().string(), "--out", report.string(), "--show-issues", "0"},
        folder.path().string(), {{"LOCALAPPDATA", (folder.path() / "appdata").string()}});
    EXPECT_EQ(outcome.status, 1) << outcome.err.substr(0, 2000);
    EXPECT_EQ(outcome.err, "");
    // Reading a missing report would be pointless, so the test ends here and shows the last 2,000
    // characters of the output.
    ASSERT_TRUE(fs::exists(report)) << outcome.out.substr(outcome.out.size() > 2000 ? outcome.out.size() - 2000 : 0);

    // Every file's section, with every finding and every reconciliation row.
    const std::string html = testing::read_text(report);
    EXPECT_NE(html.find("Sprawdzono plików: <strong>" + std::to_string(FILES) + "</strong>"), std::string::npos);
    // The closing tags at the very end show that the report was not cut off while being written.
    EXPECT_TRUE(html.ends_with("</main></body></html>"));
    std::set<std::string> named;
    int complete_sections = 0;
    std::size_t section = html.find("<section id=\"plik-1\"");
    for (int number = 1; number <= FILES && section != std::string::npos; ++number) {
        // The closing quote belongs to the search text: without it, "plik-1" would also match
        // "plik-10".
        std::size_t next = html.find("<section id=\"plik-" + std::to_string(number + 1) + "\"", section);
        // The last section has no successor and reaches to the end of the report.
        std::size_t end = next == std::string::npos ? html.size() : next;
        std::size_t name_at = html.find("<h2>" + std::to_string(number) + ". ", section);
        // npos is the largest value of its type, so this one comparison rejects both a missing
        // heading and one in a later section.
        if (name_at < end) {
            // Moves past the number and ". ", so a heading that begins "<h2>1. plik_0001.xml "
            // gives plik_0001.xml.
            name_at = html.find(". ", name_at) + 2;
            named.insert(html.substr(name_at, html.find(' ', name_at) - name_at));
        }
        std::size_t rows_at = html.find("<h3>Uzgodnienia ZOiS - ", section);
        // Searching from one character further finds the next heading instead of the same one
        // again. It may lie in the next section or not exist, which is why the count below uses
        // the smaller of rows_end and end.
        std::size_t rows_end = html.find("<h3>", rows_at + 1);
        // Checks the stated totals and the counted rows separately, since a correct total in a
        // heading does not prove that the rows follow it.
        const bool complete =
            number_after(html, "<h3>Nieprawidłowości - ", section, end) == expected_issues &&
            count_between(html, "<td class=\"issue-description\">", section, end) ==
                static_cast<std::size_t>(expected_issues) &&
            number_after(html, "<h3>Uzgodnienia ZOiS - ", section, end) == expected_rows &&
            // the table's rows, less its head row
            count_between(html, "<tr>", rows_at, std::min(rows_end, end)) == static_cast<std::size_t>(expected_rows) + 1;
        EXPECT_TRUE(complete) << "section " << number;
        complete_sections += complete ? 1 : 0;
        section = next;
    }
    std::set<std::string> expected_names;
    for (int file = 1; file <= FILES; ++file) expected_names.insert(file_name(file));
    // Comparing sets reveals missing and foreign names alike, and shows which ones.
    EXPECT_EQ(named, expected_names);

    const std::string seen = "exit status " + std::to_string(outcome.status) + " under `ulimit -n 256`; the report names " +
                             std::to_string(named.size()) + " files, " + std::to_string(complete_sections) +
                             " of them with all " + std::to_string(expected_issues) + " findings and " +
                             std::to_string(expected_rows) + " reconciliation rows";
    // The sentence contains the measured counts, so a change to the sample or to ACCOUNTS can
    // alter it and then the documented text must follow.
    EXPECT_EQ(testing::documented_outcome("CLI-2000-OVERFLOWING-FILES"), seen) << "outcome: " << seen;
}

}  // namespace
}  // namespace veltrona
