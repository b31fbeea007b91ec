// Many results at once, each beyond both in-memory limits, under a descriptor limit far
// below the number of spools they hold.
#include "model/result.h"

#include "support/hostile_inputs_table.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

namespace veltrona::model {
namespace {

constexpr int RESULTS = 600;  // two spools each: far more than the limit below
constexpr rlim_t DESCRIPTORS = 256;
constexpr int ISSUES_KEPT = static_cast<int>(MAX_ISSUES);
constexpr int ROWS_KEPT = static_cast<int>(MAX_RECONCILIATION_ROWS);

std::size_t open_descriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// Lowers the soft limit on open descriptors for the life of the object.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t soft) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = soft;
        applied_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    bool applied() const { return applied_; }

private:
    rlimit saved_{};
    bool applied_ = false;
};

// Result r gets 400 + extra(r) findings and 350 + extra(r) rows; some spill over a spool chunk.
int extra(int r) { return 1 + (r % 10 == 0 ? 150 : r % 5); }

Issue expected_issue(int r, int i) {
    IssueDetails details{.line = i + 1,
                         .column = i % 2 == 0 ? std::optional<long>(i % 80 + 1) : std::nullopt,
                         .path = "/JPK/ZOiS[" + std::to_string(i) + "]",
                         .account_number = "K" + std::to_string(r),
                         .account_name = "Konto " + std::to_string(r),
                         .field_path = "ZOiS → ZOiS7 → S_10",
                         .field_value = i % 4 == 0 ? std::nullopt : std::optional<std::string>(std::to_string(i))};
    return Issue{details, i % 3 == 0 ? LEVEL_WARNING : LEVEL_ERROR, "SALDA ZOIS", "SALDO_NIEZGODNE",
                 "Wynik " + std::to_string(r) + ", komunikat " + std::to_string(i) + " → „ąę”"};
}

ReconciliationRow expected_row(int r, int i) {
    return {.account = "K" + std::to_string(r),
            .test = "S_10-S_11",
            .difference = std::to_string(i) + ".01",
            .line = i};
}

void add_issue(FileResult& result, const Issue& issue) {
    result.add(issue);
}

// Every finding and row of result r, in order, exactly as added.
bool reads_back_exactly(const FileResult& result, int r) {
    if (result.issue_overflow != extra(r) || result.hidden_reconciliation_rows() != extra(r)) return false;
    auto issues = result.iter_all_issues();
    for (int i = 0; i < ISSUES_KEPT + extra(r); ++i) {
        if (issues.next() != expected_issue(r, i)) return false;
    }
    auto rows = result.iter_all_reconciliation();
    for (int i = 0; i < ROWS_KEPT + extra(r); ++i) {
        if (rows.next() != expected_row(r, i)) return false;
    }
    return !issues.next() && !rows.next();
}

TEST(ResultSpools, ThousandsOfSpoolsUnderALowDescriptorLimit) {
    const std::size_t before = open_descriptors();
    DescriptorLimit limit(DESCRIPTORS);
    ASSERT_TRUE(limit.applied());
    int exact = 0;
    std::size_t while_alive = 0;
    {
        std::vector<FileResult> results;
        for (int r = 0; r < RESULTS; ++r) results.emplace_back("plik" + std::to_string(r) + ".xml");
        // Round after round over all results, so that the spools' chunks interleave in the file.
        for (int i = 0; i < ISSUES_KEPT + 151; ++i) {
            for (int r = 0; r < RESULTS; ++r) {
                if (i < ISSUES_KEPT + extra(r)) add_issue(results[r], expected_issue(r, i));
                if (i < ROWS_KEPT + extra(r))
                    results[r].add_reconciliation(expected_row(r, i));
            }
        }
        while_alive = open_descriptors() - before;
        results.emplace_back("ostatni.xml");  // moving the results keeps their spools
        for (int r = 0; r < RESULTS; ++r) {
            const bool same = reads_back_exactly(results[r], r);
            EXPECT_TRUE(same) << "result " << r;
            exact += same ? 1 : 0;
        }
    }
    // With the last result gone the shared spool file is closed as well.
    const std::size_t after = open_descriptors() - before;
    EXPECT_EQ(while_alive, 1u);
    EXPECT_EQ(after, 0u);

    const std::string seen = std::to_string(RESULTS) + " results beyond both in-memory limits under a limit of " +
                             std::to_string(DESCRIPTORS) + " descriptors: " + std::to_string(exact) +
                             " read back exactly; " + std::to_string(while_alive) + " descriptor open for all " +
                             std::to_string(2 * RESULTS) + " spools, " + std::to_string(after) +
                             " after the last result went";
    EXPECT_EQ(testing::documented_outcome("RESULT-SPOOLS-600"), seen) << "outcome: " << seen;
}

}  // namespace
}  // namespace veltrona::model
