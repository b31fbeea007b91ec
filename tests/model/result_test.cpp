/*
 * Exercises FileResult as a store with two tiers: the first 400 findings and the first 350
 * reconciliation rows stay in vectors, later ones go to a spool, and the counters cover both. The
 * tests fill a result one item at a time, then compare the vectors, the counters and what a reader
 * gives back, which is the in-memory part followed by the spooled part. Since the limits depend on
 * how many items came before, the number and order of the additions matter in most tests here.
 * Others check the status rules, the JSON form and the places that get excerpt lines.
 */
#include "model/result.h"
#include "support/raw_finding.h"

#include <gtest/gtest.h>

#include <vector>

namespace veltrona::model {
namespace {

// Takes a new reader and drains it, so the vector starts with the findings in memory and ends with
// the last one spooled; next() gives an empty optional at the end.
std::vector<Issue> read_all(const FileResult& result) {
    std::vector<Issue> all;
    auto reader = result.iter_all_issues();
    while (auto issue = reader.next()) all.push_back(*issue);
    return all;
}

// Finding i carries its number in both the message and the line, so a test can tell which finding
// it read back and whether order was kept.
void add_numbered(FileResult& result, int count, Level level = LEVEL_ERROR) {
    for (int i = 1; i <= count; ++i)
        testing::add_raw_finding(result, level, "XSD", "KOD", "finding " + std::to_string(i), {.line = i});
}

TEST(ResultModel, KeepsFourHundredFindingsInMemoryAndSpoolsTheRest) {
    struct Case {
        int added;
        std::size_t in_memory;
        std::int64_t overflow;
    };
    // 401 is the first count past the limit: 400 stay in the vector and 1 overflows. With 1000,
    // 600 overflow.
    for (auto c : {Case{400, 400, 0}, Case{401, 400, 1}, Case{1000, 400, 600}}) {
        FileResult result("a.xml");
        result.xml_valid = true;
        result.xsd_valid = true;
        add_numbered(result, c.added);
        EXPECT_EQ(result.issues.size(), c.in_memory) << c.added;
        EXPECT_EQ(result.issue_overflow, c.overflow);
        // The findings added here are errors, so the error part of the overflow equals the whole
        // of it.
        EXPECT_EQ(result.overflow_errors, c.overflow);
        EXPECT_EQ(result.issues_total(), c.added);
        EXPECT_EQ(result.errors(), c.added);
        // Both validity flags are true, so the error status can come from nothing but the
        // findings.
        EXPECT_EQ(result.status(), model::Status::error);
        auto all = read_all(result);
        ASSERT_EQ(all.size(), static_cast<std::size_t>(c.added));
        EXPECT_EQ(all.back().message, "finding " + std::to_string(c.added));
        EXPECT_EQ(all.back().line, c.added);
    }
}

TEST(ResultModel, SpooledFindingKeepsEveryFieldExactly) {
    FileResult result("a.xml");
    // Fills memory to exactly 400, so the two issues added below land in the spool at indexes 400
    // and 401.
    add_numbered(result, 400, LEVEL_WARNING);
    // Quotes, a line break, letters outside ASCII and an empty string are the values a round trip
    // through storage alters most easily.
    Issue with_values{{.line = 70123,
                       .column = 5,
                       .path = "/tns:JPK/tns:ZOiS",
                       .technical = "technical \"text\"",
                       .account_number = "201-01",
                       .account_name = "Rozrachunki",
                       .field_path = "ZOiS → ZOiS1[1] → S_1",
                       .field_value = std::string()},
                      LEVEL_ERROR,
                      "XSD",
                      "NIEZGODNE_Z_XSD",
                      "Pole S_1 „ąę”\nnowa linia"};
    // With no details set, the comparison at index 401 fails if a missing field comes back as zero
    // or as an empty string.
    Issue without_values{{}, LEVEL_WARNING, "SPÓJNOŚĆ", "BRAK_CTRL", "bez linii"};
    for (const Issue& issue : {with_values, without_values}) {
        result.add(issue);
    }
    auto all = read_all(result);
    ASSERT_EQ(all.size(), 402u);
    EXPECT_EQ(all[400], with_values);
    EXPECT_EQ(all[401], without_values);
    EXPECT_TRUE(all[400].field_value.has_value());  // empty, not absent
    EXPECT_EQ(result.overflow_errors, 1);
    EXPECT_EQ(result.overflow_warnings, 1);
    // 400 warnings in memory plus the one spooled; the spooled error is not among them.
    EXPECT_EQ(result.warnings(), 401);
}

// Lines and columns count from 1: a finding placed at line or column 0 (a log's word for
// none) has none, in memory and spooled alike.
TEST(ResultModel, LineOrColumnZeroIsNoLine) {
    FileResult result("a.xml");
    // Leaves one free slot in memory, so the four findings below take indexes 399 to 402 on both
    // sides of the limit.
    add_numbered(result, 399);
    for (int copy = 0; copy < 2; ++copy) {
        testing::add_raw_finding(result, LEVEL_ERROR, "XML", "NIEPOPRAWNY_XML", "zero", {.line = 0, .column = 0});
        testing::add_raw_finding(result, LEVEL_ERROR, "XML", "NIEPOPRAWNY_XML", "known", {.line = 3, .column = 1});
    }
    auto all = read_all(result);
    ASSERT_EQ(all.size(), 403u);
    for (std::size_t i : {399u, 401u}) {  // the first "zero" kept in memory, the rest spooled
        EXPECT_EQ(all[i].line, std::nullopt) << i;
        EXPECT_EQ(all[i].column, std::nullopt) << i;
        EXPECT_EQ(all[i + 1].line, 3) << i;
        EXPECT_EQ(all[i + 1].column, 1) << i;
    }
}

TEST(ResultModel, ReadsEverythingAgainAndSideBySide) {
    FileResult result("a.xml");
    // 400 in memory and 50 spooled, so each pass has to cross from the vector into the spool.
    add_numbered(result, 450);
    auto first = read_all(result);
    auto second = read_all(result);
    EXPECT_EQ(first, second);
    // The two readers advance in turn, so each needs a position of its own: with a shared one, b
    // would skip what a has just read.
    auto a = result.iter_all_issues();
    auto b = result.iter_all_issues();
    for (int i = 0; i < 450; ++i) {
        auto x = a.next();
        auto y = b.next();
        ASSERT_TRUE(x && y);
        EXPECT_EQ(*x, *y);
    }
    EXPECT_FALSE(a.next());
}

TEST(ResultModel, ReconciliationRowsBeyond350AreSpooledAndCounted) {
    FileResult result("a.xml");
    result.audit.emplace();
    for (int i = 1; i <= 351; ++i) {
        result.add_reconciliation({.account = "konto " + std::to_string(i),
                                   .test = "Suma kont podrzędnych",
                                   .difference = "0.01",
                                   .line = i == 351 ? std::nullopt : std::optional<long>(i)});
    }
    // Row 351 is the one past the limit and also the one built without a line.
    EXPECT_EQ(result.reconciliation.size(), 350u);
    EXPECT_EQ(result.hidden_reconciliation_rows(), 1);
    EXPECT_EQ(result.accounting_json()["niepokazane_roznice"], 1);
    EXPECT_EQ(result.reconciliation_total(), 351);
    // The second pass shows that reading does not use up the spooled rows.
    for (int pass = 0; pass < 2; ++pass) {
        auto reader = result.iter_all_reconciliation();
        std::optional<ReconciliationRow> last;
        int count = 0;
        while (auto row = reader.next()) {
            last = row;
            ++count;
        }
        EXPECT_EQ(count, 351);
        // Every field survives the spool, the missing line included.
        EXPECT_EQ(last, (ReconciliationRow{.account = "konto 351", .test = "Suma kont podrzędnych", .difference = "0.01"}));
    }
}

TEST(ResultModel, HiddenRowsAreCountedWithoutAuditFigures) {
    FileResult result("a.xml");
    // No audit figures are set here, yet 352 rows less the 350 kept still give 2 hidden.
    for (int i = 0; i < 352; ++i) result.add_reconciliation({.account = std::to_string(i)});
    EXPECT_EQ(result.hidden_reconciliation_rows(), 2);
    EXPECT_EQ(result.reconciliation_total(), 352);
}

TEST(ResultModel, StatusFollowsTheFirstRuleThatHolds) {
    struct Case {
        bool xml_valid;
        // Empty when no schema check was made, which differs from false, a failed check.
        std::optional<bool> xsd_valid;
        std::optional<Level> level;  // one finding of this level, or none
        const char* status;
    };
    // Taken together, the cases fix the order: invalid XML, a failed schema check or an error
    // finding comes first, then a missing schema check, then warnings. So a warning without a
    // schema check still gives "BEZ XSD".
    const Case cases[] = {
        {false, std::nullopt, std::nullopt, "BŁĄD"}, {true, false, std::nullopt, "BŁĄD"},
        {true, std::nullopt, LEVEL_WARNING, "BEZ XSD"}, {true, true, LEVEL_WARNING, "OSTRZEŻENIA"},
        {true, true, std::nullopt, "OK"},            {true, std::nullopt, LEVEL_ERROR, "BŁĄD"},
        {true, std::nullopt, std::nullopt, "BEZ XSD"},
    };
    for (const auto& c : cases) {
        FileResult result("a.xml");
        result.xml_valid = c.xml_valid;
        result.xsd_valid = c.xsd_valid;
        if (c.level) testing::add_raw_finding(result, *c.level, "X", "Y", "z");
        EXPECT_EQ(status_text(result.status()), c.status) << c.xml_valid << " " << (c.level ? level_text(*c.level) : "-");
    }
}

TEST(ResultModel, PlainFormListsInMemoryFindingsAndComputedValues) {
    FileResult result("/tmp/a.xml", "/tmp/s.xsd");
    result.xml_valid = true;
    add_numbered(result, 405);
    Json plain = result.to_dict();
    std::vector<std::string> keys;
    for (auto it = plain.begin(); it != plain.end(); ++it) keys.push_back(it.key());
    const std::vector<std::string> expected = {
        "filename", "size_bytes", "xsd_valid", "xml_valid", "schema_file", "schema_sha256", "metadata",
        "counters", "accounting", "reconciliation", "tax_summary", "issues", "issue_overflow", "overflow_errors",
        "overflow_warnings", "status", "errors", "warnings", "issues_total", "reconciliation_total"};
    // Compared as sequences, so a moved key fails just as a missing or added one does.
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(plain["issues"].size(), 400u);
    EXPECT_EQ(plain["issues_total"], 405);
    EXPECT_TRUE(plain["xsd_valid"].is_null());
    EXPECT_EQ(plain["issues"][0]["line"], 1);
    EXPECT_TRUE(plain["issues"][0]["column"].is_null());
    EXPECT_EQ(plain["status"], "BŁĄD");
}

TEST(ResultModel, TheFirstThousandPlacesOfFindingsGetTheirLines) {
    FileResult result("plik.xml");
    // A finding without a line uses up no place, so the limit is reached by the loop below alone.
    testing::add_raw_finding(result, LEVEL_WARNING, "PLIK", "BEZ_MIEJSCA", "Bez wiersza.");
    for (long line = 1; line <= static_cast<long>(MAX_EXCERPT_PLACES) + 5; ++line)
        testing::add_raw_finding(result, LEVEL_ERROR, "XSD", "K", "Komunikat.", {.line = line, .column = 3});
    // This place is already recorded, so it neither takes a new one nor counts as left without an
    // excerpt.
    testing::add_raw_finding(result, LEVEL_ERROR, "XSD", "K", "Drugi w tym samym miejscu.", {.line = 2, .column = 3});
    testing::add_raw_finding(result, LEVEL_ERROR, "XSD", "K", "Inna kolumna po limicie.", {.line = 2, .column = 9});
    EXPECT_EQ(result.excerpt_places().size(), MAX_EXCERPT_PLACES);
    EXPECT_TRUE(result.excerpt_places().contains({2, 3}));
    EXPECT_FALSE(result.excerpt_places().contains({static_cast<long>(MAX_EXCERPT_PLACES) + 1, 3}));
    // The five lines past the limit and the new column; the repeated place has its lines.
    EXPECT_EQ(result.findings_without_excerpt, 6);
    result.excerpts[{2, 3}] = Excerpt{{{2, platform::LinePiece{"<a>", false, false}}}};
    EXPECT_NE(result.excerpt_of(IssueDetails{.line = 2, .column = 3}), nullptr);
    // The lookup needs both line and column to match; a line alone does not find the excerpt at
    // column 3.
    EXPECT_EQ(result.excerpt_of(IssueDetails{.line = 2}), nullptr);
    EXPECT_EQ(result.excerpt_of(IssueDetails{}), nullptr);
}

}  // namespace
}  // namespace veltrona::model
