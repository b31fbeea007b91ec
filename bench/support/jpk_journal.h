#pragma once
// Journal entries (Dziennik) of a generated document, each with its postings
// (KontoZapis) on randomly chosen leaf accounts. The same seed gives the same entries,
// so a document can be measured in a first pass and written in a second one.
//
// A posting carries an error with the chance `error_density`; the kinds take turns:
// - broken_amount: the amount is written with a decimal comma (not a valid amount);
//   the chart and the control sums count the amount meant;
// - unbalanced_entry: the amount is 1.00 higher than the balanced one; the chart and
//   the control sums count the amount written, so only the entry does not balance
//   (two such postings on opposite sides of one entry cancel out);
// - missing_account: the account code does not exist in the chart.

#include "bench/support/jpk_chart.h"
#include "bench/support/jpk_text.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veltrona::bench {

enum class ErrorKind { broken_amount, unbalanced_entry, missing_account };

struct JournalShape {
    std::uint32_t postings_per_entry = 3;  // at least 2
    std::uint32_t contractors = 0;         // codes K000001... referenced in D_3 in turn
    double error_density = 0;
    std::vector<ErrorKind> error_kinds;    // used when error_density > 0
    std::uint64_t seed = 1;
    std::string subject_nip;               // the start of every KSeF number
};

// What the Ctrl section declares.
struct ControlSums {
    std::uint64_t entries = 0;        // C_1
    std::int64_t entry_amounts = 0;   // C_2
    std::uint64_t postings = 0;       // C_3
    std::int64_t debit = 0;           // C_4
    std::int64_t credit = 0;          // C_5
    bool operator==(const ControlSums&) const = default;
};

struct ErrorCounts {
    std::uint64_t broken_amounts = 0;
    std::uint64_t unbalanced_postings = 0;
    std::uint64_t missing_accounts = 0;
};

class JournalWriter {
public:
    // With `post_to_chart`, every amount that names an existing account is added to
    // that account's turnover in `chart`.
    JournalWriter(JournalShape shape, Chart& chart, bool post_to_chart);

    void append_entry(std::string& out);

    const ControlSums& sums() const { return sums_; }
    const ErrorCounts& errors() const { return errors_; }

private:
    struct Posting {
        std::size_t account;
        std::int64_t amount;  // grosze, as meant (a broken amount differs only in its text)
        bool debit;
        bool broken_amount = false;
        std::uint64_t missing_number = 0;  // not 0: the code of a missing account
    };

    void make_postings();
    void spoil(Posting& posting);
    void append_postings(std::string& out, std::string_view debit_text, std::string_view credit_text);

    JournalShape shape_;
    Chart& chart_;
    bool post_to_chart_;
    Random random_;
    std::array<std::uint64_t, 4> last_numbers_{};
    std::uint64_t contractor_turn_ = 0;
    std::uint64_t error_turn_ = 0;
    std::vector<Posting> postings_;
    ControlSums sums_;
    ErrorCounts errors_;
};

}  // namespace veltrona::bench
