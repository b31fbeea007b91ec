#pragma once
// Journal entries (Dziennik) of a generated document, each with its postings
// (KontoZapis). The same seed gives the same entries, so a document can be measured in a
// first pass and written in a second one.
//
// Most entries are balanced, with their postings on randomly chosen balance leaves; some
// of them are in a foreign currency (Z_5/Z_6 and Z_8/Z_9 beside the amounts in złote),
// sales entries carry a KSeF number (D_12), and a few descriptions (D_10, Z_2) have the
// longest length allowed, 512 characters. When the chart has off-balance leaves, about one
// entry in 16 is an off-balance one: a single one-sided posting on such a leaf, on the
// credit side for a revenue mark and on the debit side for a cost mark.
//
// A posting of a balanced entry carries an error with the chance `error_density`; the
// kinds take turns (off-balance entries carry none):
// - broken_amount: the amount is written with a decimal comma (not a valid amount);
//   the chart and the control sums count the amount meant;
// - unbalanced_entry: the amount is 1.00 higher than the balanced one; the chart and
//   the control sums count the amount written, so only the entry does not balance
//   (two such postings on opposite sides of one entry cancel out);
// - missing_account: the account code does not exist in the chart.
// Errors are drawn from their own random source, so the entries of a seed are the same
// with and without them.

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
    std::uint32_t postings_per_entry = 3;  // of a balanced entry; at least 2
    std::uint32_t contractors = 0;         // codes K000001... referenced in D_3 in turn
    double error_density = 0;
    std::vector<ErrorKind> error_kinds;    // used when error_density > 0
    std::uint64_t seed = 1;
    std::string subject_nip;               // the seller in the KSeF numbers of sales
    // The days of 2024 (0 is 1 January) on which entries are booked; documents and operations
    // may be a few days earlier, but not before first_day.
    std::uint64_t first_day = 0;
    std::uint64_t days = 366;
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

// The currency of a foreign-currency entry.
struct Currency {
    std::string_view code;  // from the list of TKodWaluty
    std::int64_t rate;      // złote for one unit, times 10,000
};

// How often the less common shapes were written.
struct JournalVariety {
    std::uint64_t off_balance_entries = 0;  // each with one one-sided posting
    std::uint64_t foreign_postings = 0;     // with Z_5/Z_6 or Z_8/Z_9
    std::uint64_t ksef_numbers = 0;         // D_12
    std::uint64_t longest_texts = 0;        // D_10 and Z_2 of 512 characters
};

// Day 0..365 of the leap year 2024 as YYYY-MM-DD.
std::string date_of_2024(std::uint64_t day_of_year);

class JournalWriter {
public:
    // With `post_to_chart`, every amount that names an existing account is added to
    // that account's turnover in `chart`.
    JournalWriter(JournalShape shape, Chart& chart, Tags tags, bool post_to_chart);

    void append_entry(std::string& out);
    // The next file of a year split into periods: its entries are booked on `days` days from
    // `first_day`, and its control sums start at 0. Entry numbers go on from the last file's.
    void start_period(std::uint64_t first_day, std::uint64_t days);

    const ControlSums& sums() const { return sums_; }
    const ErrorCounts& errors() const { return errors_; }
    const JournalVariety& variety() const { return variety_; }

private:
    struct Posting {
        std::size_t account;
        std::int64_t amount;  // grosze, as meant (a broken amount differs only in its text)
        bool debit;
        bool longest_text = false;
        bool broken_amount = false;
        std::uint64_t missing_number = 0;  // not 0: the code of a missing account
    };

    void make_balanced_postings();
    void make_off_balance_posting();
    void spoil(Posting& posting);
    void append_postings(std::string& out, std::string_view debit_text, std::string_view credit_text,
                         const Currency* currency);

    JournalShape shape_;
    Chart& chart_;
    Tags tags_;
    bool post_to_chart_;
    Random random_;
    Random error_random_;
    std::array<std::uint64_t, 5> last_numbers_{};
    std::uint64_t contractor_turn_ = 0;
    std::uint64_t error_turn_ = 0;
    std::vector<Posting> postings_;
    std::string longest_description_;   // D_10 of 512 characters
    std::string longest_posting_text_;  // Z_2 of 512 characters
    ControlSums sums_;
    ErrorCounts errors_;
    JournalVariety variety_;
};

}  // namespace veltrona::bench
