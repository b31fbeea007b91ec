// A correction beside its original, both made from the valid example with small edits: what the
// comparison lists, the header checks, entries whose journal and number repeat, and the spill's
// bound on memory with a large generated pair.

#include "compare/correction_comparison.h"
#include "platform/spool_store.h"
#include "support/files.h"
#include "support/hostile_inputs_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace veltrona::compare {
namespace {

using model::Change;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Edits = std::vector<std::pair<std::string, std::string>>;

// Replaces `from`, which must occur exactly once.
std::string replace_unique(std::string text, const std::string& from, const std::string& to) {
    // Both checks are non-fatal, so a missing `from` records a failure and the text comes back
    // unchanged. In that case `first + 1` wraps from npos to 0, and the second search finds
    // nothing either, so one mistake gives one failure.
    const auto first = text.find(from);
    EXPECT_NE(first, std::string::npos) << from;
    EXPECT_EQ(text.find(from, first + 1), std::string::npos) << "more than once: " << from;
    if (first != std::string::npos) text.replace(first, from.size(), to);
    return text;
}

// Edits run in list order, each on the result of those before it, so a later edit has to match
// text as the earlier ones left it, and uniqueness is judged on that text too.
std::string edited(std::string text, const Edits& edits) {
    for (const auto& [from, to] : edits) text = replace_unique(std::move(text), from, to);
    return text;
}

// Purpose 2 and a creation time after the original's 2025-03-14 are what the header checks want,
// so a case without edits of its own raises no issue.
const Edits kMadeCorrection = {
    {"<tns:CelZlozenia>1</tns:CelZlozenia>", "<tns:CelZlozenia>2</tns:CelZlozenia>"},
    {"<tns:DataWytworzeniaJPK>2025-03-14T09:30:00Z", "<tns:DataWytworzeniaJPK>2025-06-02T08:00:00Z"}};

// Posting 2 of SPRZ / 1 credits account 701 with 100,00 more; the account's credit turnovers
// and closing balance, the control sum of credits and the revenue K_1 follow.
const Edits kOneAmount = {
    {"<tns:Z_3>701</tns:Z_3>\n      <tns:Z_7>10000.00</tns:Z_7>", "<tns:Z_3>701</tns:Z_3>\n      <tns:Z_7>10100.00</tns:Z_7>"},
    {"<tns:S_7>10000.00</tns:S_7>\n      <tns:S_8>0.00</tns:S_8>\n      <tns:S_9>10000.00</tns:S_9>\n      "
     "<tns:S_10>0.00</tns:S_10>\n      <tns:S_11>10000.00</tns:S_11>\n      <tns:S_12_1>RPAI_RKAI_POZ",
     "<tns:S_7>10100.00</tns:S_7>\n      <tns:S_8>0.00</tns:S_8>\n      <tns:S_9>10100.00</tns:S_9>\n      "
     "<tns:S_10>0.00</tns:S_10>\n      <tns:S_11>10100.00</tns:S_11>\n      <tns:S_12_1>RPAI_RKAI_POZ"},
    {"<tns:C_5>36900.00</tns:C_5>", "<tns:C_5>37000.00</tns:C_5>"},
    {"<tns:K_1>14000.00</tns:K_1>", "<tns:K_1>14100.00</tns:K_1>"}};

// The closing tag alone ends each entry; with the opening of Ctrl after it, the text matches just
// behind the last one.
const std::string kLastEntryEnd = "  </tns:Dziennik>\n  <tns:Ctrl>";
// Starts and ends with the text of kLastEntryEnd, so putting it in that text's place closes the
// old last entry, adds BANK / 6 and opens Ctrl again. The control sums are left as they were.
const std::string kNewEntry =
    "  </tns:Dziennik>\n  <tns:Dziennik>\n    <tns:D_1>6</tns:D_1>\n    <tns:D_2>BANK</tns:D_2>\n"
    "    <tns:D_3>K003</tns:D_3>\n    <tns:D_4>WB/2024/11</tns:D_4>\n    <tns:D_5>WB</tns:D_5>\n"
    "    <tns:D_6>2024-11-04</tns:D_6>\n    <tns:D_7>2024-11-04</tns:D_7>\n    <tns:D_8>2024-11-04</tns:D_8>\n"
    "    <tns:D_9>anowak</tns:D_9>\n    <tns:D_10>Opłata bankowa</tns:D_10>\n    <tns:D_11>10.00</tns:D_11>\n"
    "    <tns:KontoZapis>\n      <tns:Z_1>1</tns:Z_1>\n      <tns:Z_2>Opłata</tns:Z_2>\n      <tns:Z_3>130-01</tns:Z_3>\n"
    "      <tns:Z_7>10.00</tns:Z_7>\n    </tns:KontoZapis>\n  </tns:Dziennik>\n  <tns:Ctrl>";

// The whole entry BANK / 5, the example's last.
std::string last_entry(const std::string& text) {
    // The match begins at the indentation, so the result is made of whole lines and can be cut out
    // or doubled without disturbing its neighbours. If the example loses entry 5, `start` is npos
    // and substr throws.
    const auto start = text.find("  <tns:Dziennik>\n    <tns:D_1>5</tns:D_1>");
    const auto end = text.find(kLastEntryEnd);
    // `end` points at the closing tag's line; adding that line's length takes the tag and its
    // newline in and leaves Ctrl out.
    return text.substr(start, end + std::string("  </tns:Dziennik>\n").size() - start);
}

// A difference cut down to its kind and key, so that expected lists stay short; changed fields are
// checked in tests of their own.
struct Listed {
    Change change;
    std::string key;
    bool operator==(const Listed&) const = default;
};

// Keeps the order of the list, so comparisons with an expected vector check the order as well as
// the content. It reads the shown differences, which can be fewer than the total.
std::vector<Listed> listed(const model::DifferenceList& list) {
    std::vector<Listed> found;
    for (const auto& difference : list.shown()) found.push_back({difference.change, difference.key});
    return found;
}

std::vector<std::string> codes(const model::CrossFileResult& result) {
    std::vector<std::string> found;
    for (const auto& issue : result.issues) found.push_back(issue.code);
    return found;
}

class CorrectionComparison : public ::testing::Test {
protected:
    // Both files come from the same example, so whatever the comparison finds stems from the
    // edits. The same two file names are written on each call, also when a test calls this in a
    // loop.
    model::CrossFileResult compare(const Edits& original_edits, const Edits& correction_edits,
                                   const CompareOptions& options = {}) {
        const std::string example = testing::example_text("przyklad_poprawny.xml");
        auto original = folder_.write("pierwotny.xml", edited(example, original_edits));
        // The correction's header edits go first so that a case can override them: "not a
        // correction" looks for purpose 2, which exists only once these have run.
        Edits all = kMadeCorrection;
        all.insert(all.end(), correction_edits.begin(), correction_edits.end());
        auto correction = folder_.write("korekta.xml", edited(example, all));
        return compare_correction(original, correction, options);
    }
    testing::TempFolder folder_;
};

// Each case names the exact content of all three lists; an empty one means that nothing may be
// listed there. Marks are matched together with the line before them, since the mark alone could
// occur more than once.
TEST_F(CorrectionComparison, ListsWhatEachCorrectionChangesAndNothingElse) {
    const std::string example = testing::example_text("przyklad_poprawny.xml");
    struct Case {
        const char* name;
        Edits correction;
        std::vector<Listed> accounts;
        std::vector<Listed> entries;
        std::vector<Listed> contractors;
    };
    const Case cases[] = {
        {"identical", {}, {}, {}, {}},
        {"one amount", kOneAmount, {{Change::changed, "701"}}, {{Change::changed, "SPRZ / 1"}}, {}},
        {"entry added", {{kLastEntryEnd, kNewEntry}}, {}, {{Change::added, "BANK / 6"}}, {}},
        {"entry removed", {{last_entry(example), ""}}, {}, {{Change::removed, "BANK / 5"}}, {}},
        {"mark changed",
         {{"<tns:S_12_1>RPAI_RKAI_POZ</tns:S_12_1>\n      <tns:S_12_3>PD1</tns:S_12_3>",
           "<tns:S_12_1>RPAI_RKAI_POZ</tns:S_12_1>\n      <tns:S_12_3>PD3</tns:S_12_3>"}},
         {{Change::changed, "701"}},
         {},
         {}},
        {"account removed and contractor changed",
         {{"<tns:T_3>7341025660</tns:T_3>", "<tns:T_3>7341025661</tns:T_3>"},
          {example.substr(example.find("    <tns:ZOiS7>\n      <tns:S_1>130-02</tns:S_1>"),
                          example.find("    <tns:ZOiS7>\n      <tns:S_1>200</tns:S_1>") -
                              example.find("    <tns:ZOiS7>\n      <tns:S_1>130-02</tns:S_1>")),
           ""}},
         {{Change::removed, "130-02"}},
         {},
         {{Change::changed, "K002"}}},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        const auto result = compare({}, one.correction);
        // Stops the test before the comparison is dereferenced below; the remaining cases are then
        // not run.
        ASSERT_TRUE(result.comparison);
        EXPECT_THAT(codes(result), IsEmpty());
        EXPECT_TRUE(result.comparison->compared);
        EXPECT_EQ(listed(result.comparison->accounts), one.accounts);
        EXPECT_EQ(listed(result.comparison->entries), one.entries);
        EXPECT_EQ(listed(result.comparison->contractors), one.contractors);
        const bool none = one.accounts.empty() && one.entries.empty() && one.contractors.empty();
        // The name is tested as well because empty lists do not prove equality: a case that edits
        // just a control sum would list nothing and still differ. The "identical" case also shows
        // that the new purpose and creation time do not count as differences.
        EXPECT_EQ(result.comparison->without_differences(), none && std::string(one.name) == "identical");
    }
}

TEST_F(CorrectionComparison, OneAmountGivesItsFieldsWithOldNewAndDelta) {
    const auto result = compare({}, kOneAmount);
    const model::Comparison& comparison = *result.comparison;
    // The size is asserted first because the next line takes element 0.
    ASSERT_EQ(comparison.accounts.shown().size(), 1u);
    const auto& account = comparison.accounts.shown()[0].fields;
    // Builds an expected field. `posting` is empty for fields of accounts and totals and holds the
    // posting's number for fields inside an entry; the delta is new minus old, 10100.00 - 10000.00
    // = 100.00.
    auto field = [](const std::string& name, std::optional<int> posting, const char* old_value, const char* new_value,
                    const char* delta) {
        return model::FieldChange{name, posting, old_value, new_value, delta};
    };
    // S_8 and S_10 stay at 0.00 in both files and must be absent: an account lists just its
    // changed fields, unlike the control and RPD fields below.
    EXPECT_THAT(account, ElementsAre(field("S_7", {}, "10000.00", "10100.00", "100.00"),
                                     field("S_9", {}, "10000.00", "10100.00", "100.00"),
                                     field("S_11", {}, "10000.00", "10100.00", "100.00")));
    ASSERT_EQ(comparison.entries.shown().size(), 1u);
    EXPECT_THAT(comparison.entries.shown()[0].fields, ElementsAre(field("Z_7", 2, "10000.00", "10100.00", "100.00")));
    // Every control and RPD field is there; those that did not change have a zero difference.
    ASSERT_EQ(comparison.control.size(), 5u);
    EXPECT_EQ(comparison.control[4], field("C_5", {}, "36900.00", "37000.00", "100.00"));
    EXPECT_EQ(comparison.control[1].delta, "0.00");
    ASSERT_EQ(comparison.rpd.size(), 8u);
    EXPECT_EQ(comparison.rpd[0], field("K_1", {}, "14000.00", "14100.00", "100.00"));
    // C_5 and K_1 out of the 5 + 8 fields present; those with a zero difference are not counted.
    EXPECT_EQ(comparison.totals_changed(), 2);
    EXPECT_EQ(model::comparison_summary(comparison),
              "konta: dodane 0, usunięte 0, zmienione 1; zapisy: dodane 0, usunięte 0, zmienione 1; kontrahenci: dodani "
              "0, usunięci 0, zmienieni 0; sumy kontrolne i RPD: zmienione pola 2");
}

// An issue that makes the files incomparable gives status error and no lists; a doubtful purpose
// or creation time gives a warning and the lists are still made.
TEST_F(CorrectionComparison, HeaderChecksStopTheListsOrWarn) {
    struct Case {
        const char* name;
        Edits correction;
        std::vector<std::string> codes;
        bool compared;
    };
    // The taxpayer case also carries a changed posting, so the check for empty lists would fail if
    // the entries were compared after all. "made earlier" moves the creation time to January 2025,
    // before the original's March.
    const Case cases[] = {
        {"another taxpayer",
         {{"<etd:NIP>6772314807</etd:NIP>", "<etd:NIP>5260250274</etd:NIP>"}, kOneAmount[0]},
         {"KOREKTA_INNY_PODATNIK"},
         false},
        {"another period", {{"<tns:DataDo>2024-12-31</tns:DataDo>", "<tns:DataDo>2024-06-30</tns:DataDo>"}},
         {"KOREKTA_INNY_OKRES"}, false},
        {"not a correction", {{"<tns:CelZlozenia>2</tns:CelZlozenia>", "<tns:CelZlozenia>1</tns:CelZlozenia>"}},
         {"KOREKTA_CEL_ZLOZENIA"}, true},
        {"made earlier",
         {{"<tns:DataWytworzeniaJPK>2025-06-02T08:00:00Z", "<tns:DataWytworzeniaJPK>2025-01-02T08:00:00Z"}},
         {"KOREKTA_DATA_WYTWORZENIA"}, true},
        {"not XML", {{"</tns:JPK>", "</tns:JPKX>"}}, {"KOREKTA_NIEODCZYTANA"}, false},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        const auto result = compare({}, one.correction);
        EXPECT_EQ(codes(result), one.codes);
        // A comparison is expected even for a correction that cannot be parsed; `compared` tells
        // whether its lists mean anything.
        EXPECT_EQ(result.comparison->compared, one.compared);
        if (!one.compared) {
            EXPECT_EQ(result.status(), model::Status::error);
            EXPECT_EQ(result.comparison->accounts.total() + result.comparison->entries.total(), 0);
            EXPECT_THAT(result.comparison->rpd, IsEmpty());
            EXPECT_EQ(model::comparison_summary(*result.comparison), "różnic nie ustalono");
        } else {
            EXPECT_EQ(result.status(), model::Status::warnings);
        }
        if (std::string(one.name) == "not XML") {
            // Joins the issue code, status and summary into one line that must equal the
            // documented outcome word for word, so a change to any of these texts needs the
            // document changed too.
            const std::string seen = result.issues.at(0).code + ", " + model::status_text(result.status()) + "; " +
                                     model::comparison_summary(*result.comparison);
            EXPECT_EQ(testing::documented_outcome("COMPARE-CORRECTION-NOT-XML"), seen) << "outcome: " << seen;
        }
    }
}

// An entry whose journal and number come twice: the n-th of the original is paired with the
// n-th of the correction, and the one left over is removed, with its place among its namesakes.
TEST_F(CorrectionComparison, RepeatedJournalAndNumberPairInFileOrder) {
    const std::string example = testing::example_text("przyklad_poprawny.xml");
    const std::string entry = last_entry(example);
    // The twin differs in D_4 so that the pairing can be seen: were the correction's single entry
    // paired with the twin, the first entry would be left over, with WB/2024/10.
    const std::string twin = replace_unique(entry, "<tns:D_4>WB/2024/10</tns:D_4>", "<tns:D_4>WB/2024/10a</tns:D_4>");
    const auto result = compare({{entry, entry + twin}}, {});
    const auto& entries = result.comparison->entries;
    ASSERT_EQ(entries.shown().size(), 1u);
    EXPECT_EQ(entries.shown()[0].change, Change::removed);
    EXPECT_EQ(entries.shown()[0].key, "BANK / 5");
    // Occurrences count from 1, so the second namesake is 2.
    EXPECT_EQ(entries.shown()[0].occurrence, 2);
    // A removed entry lists its fields with the old value and neither a new value nor a delta.
    EXPECT_THAT(entries.shown()[0].fields, ::testing::Contains(model::FieldChange{"D_4", {}, "WB/2024/10a", {}, {}}));
    const std::string seen = std::to_string(entries.total()) + " difference: " +
                             model::change_text(entries.shown()[0].change) + " " + entries.shown()[0].key +
                             ", occurrence " + std::to_string(entries.shown()[0].occurrence);
    EXPECT_EQ(testing::documented_outcome("COMPARE-REPEATED-ENTRY-KEY"), seen) << "outcome: " << seen;
}

// Every difference goes to the spool, one JSON object a line, also beyond those the report shows.
TEST_F(CorrectionComparison, SpoolHoldsEveryDifferenceAsJson) {
    const auto result = compare({}, kOneAmount);
    platform::LineReader lines(result.comparison->entries.all());
    std::string line;
    // Asserted because parsing an empty line would throw instead of giving a plain failure.
    ASSERT_TRUE(lines.next(line));
    const auto json = nlohmann::json::parse(line);
    EXPECT_EQ(json["change"], "changed");
    EXPECT_EQ(json["key"], "SPRZ / 1");
    EXPECT_EQ(json["fields"][0]["posting"], 2);
    EXPECT_EQ(json["fields"][0]["delta"], "100.00");
    // One changed entry makes exactly one line.
    EXPECT_FALSE(lines.next(line));
}

// Two generated files of 100,000 entries each, compared with a budget of 1 MiB: the entries go
// to disk in many runs, no spill holds more than its share, and the differences are exactly
// the three made.
TEST_F(CorrectionComparison, LargePairStaysWithinItsBudget) {
    // The first two arguments are entry numbers, and 0 means none because numbering starts at 1.
    // The third is a flag: nonzero keeps entry 100001. So (0, 0, 0) gives entries 1 to 100000, and
    // (777, 4242, 1) gives 1 to 100001 without 4242, again 100,000.
    auto document = [](int changed_amount_entry, int removed_entry, int added_entry) {
        std::string text = testing::example_text("przyklad_poprawny.xml");
        const std::string entry = last_entry(text);
        std::string entries;
        entries.reserve(100'000 * entry.size());
        for (int i = 1; i <= 100'001; ++i) {
            if (i == removed_entry) continue;
            if (i == 100'001 && added_entry == 0) break;
            std::string one = replace_unique(entry, "<tns:D_1>5</tns:D_1>", "<tns:D_1>" + std::to_string(i) + "</tns:D_1>");
            // Puts a digit 1 in front of the amount in D_11, so the entry keeps its key and
            // differs in one field.
            if (i == changed_amount_entry) one = replace_unique(one, "<tns:D_11>", "<tns:D_11>1");
            entries += one;
        }
        // The generated entries take the place of the example's last one in a single replacement;
        // the entries before it stay the same in both files and add no differences.
        return replace_unique(text, entry, entries);
    };
    const auto original = folder_.write("pierwotny.xml", document(0, 0, 0));
    const auto correction = folder_.write("korekta.xml", edited(document(777, 4242, 1), kMadeCorrection));
    const std::size_t budget = 1u << 20;
    SpillStatistics statistics;
    const auto result = compare_correction(original, correction, {.memory_budget = budget}, &statistics);
    // With few runs the entries would nearly fit in memory and the merging from disk would hardly
    // be tested.
    EXPECT_GT(statistics.entry_runs, 10u);
    // A quarter of 1,048,576 bytes is 262,144, the 256 KiB named in the outcome below.
    EXPECT_LE(statistics.largest_buffer_bytes, budget / 4);
    // The order follows the key as text, not as a number: "100001" comes before "4242", and "4242"
    // before "777".
    EXPECT_THAT(listed(result.comparison->entries),
                ElementsAre(Listed{Change::added, "BANK / 100001"}, Listed{Change::removed, "BANK / 4242"},
                            Listed{Change::changed, "BANK / 777"}));
    // The exact number of runs is part of the documented outcome, so a change in how much a run
    // holds shows up here even while the limits above are met.
    const std::string seen = std::to_string(result.comparison->entries.total()) + " differences (" +
                             model::comparison_summary(*result.comparison) + "); " +
                             std::to_string(statistics.entry_runs) + " runs of entries written; " +
                             (statistics.largest_buffer_bytes <= budget / 4 ? "no spill held more than 256 KiB"
                                                                            : "a spill held more than 256 KiB");
    EXPECT_EQ(testing::documented_outcome("COMPARE-100K-ENTRIES-1-MIB"), seen) << "outcome: " << seen;
}

}  // namespace
}  // namespace veltrona::compare
