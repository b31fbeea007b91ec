/*
 * Picks the accounts worth drawing in a single pass over the register, using two bounded heaps:
 * one for all accounts with a balance, one for those named by a reconciliation row. The two
 * selections are then merged without repeats and sorted by size. Equal sizes are settled by
 * register order throughout, so the same input gives the same list.
 */
#include "accounting/balance_overview.h"

#include <algorithm>
#include <queue>

namespace veltrona::accounting {
namespace {

struct Candidate {
    platform::Decimal size;     // the balance's magnitude
    std::size_t index;          // in the register
    platform::Decimal balance;  // debit above 0, credit below
    bool failed;
};

// Keeps the `limit` candidates of the largest size seen, in bounded memory.
class LargestBalances {
public:
    explicit LargestBalances(std::size_t limit) : limit_(limit) {}
    void offer(const Candidate& candidate) {
        if (heap_.size() < limit_) {
            heap_.push(candidate);
        } else if (limit_ > 0 && candidate.size > heap_.top().size) {
            // Only a strictly larger candidate gets in, so a later account of equal size is turned
            // away. The test of limit_ keeps top() from being called on an empty heap when the
            // limit is 0.
            heap_.pop();
            heap_.push(candidate);
        }
    }
    // Empties the heap, smallest first, so a caller that wants the largest first must sort.
    std::vector<Candidate> take() {
        std::vector<Candidate> kept;
        for (; !heap_.empty(); heap_.pop()) kept.push_back(heap_.top());
        return kept;
    }

private:
    // The smallest on top, so that it is the one a larger candidate replaces; equal sizes keep
    // the account that came first.
    struct SmallerFirst {
        // priority_queue puts on top the element that ranks last here. With a limit of 2 and sizes
        // 30, 30, 40 at indexes 0, 1, 2, index 1 is on top and gives way to 40, while index 0
        // stays.
        bool operator()(const Candidate& a, const Candidate& b) const {
            return a.size != b.size ? a.size > b.size : a.index < b.index;
        }
    };
    std::size_t limit_;
    std::priority_queue<Candidate, std::vector<Candidate>, SmallerFirst> heap_;
};

}  // namespace

model::BalanceOverview balance_overview(const AccountRegister& accounts, const model::FileResult& result) {
    StringSet failed;
    for (auto rows = result.iter_all_reconciliation(); auto row = rows.next();) failed.insert(row->account);

    model::BalanceOverview overview;
    LargestBalances largest(DRAWN_LARGEST_BALANCES);
    LargestBalances largest_failed(DRAWN_FAILED_BALANCES);
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        const platform::Decimal* debit = accounts.value(i, Field::S_10);
        const platform::Decimal* credit = accounts.value(i, Field::S_11);
        // A stated zero still counts as a balance; only an account with both sides absent is
        // passed over. A credit of 120 alone gives -120 with size 120.
        if (debit == nullptr && credit == nullptr) continue;
        const platform::Decimal balance =
            (debit ? *debit : platform::Decimal()) - (credit ? *credit : platform::Decimal());
        const Candidate candidate{balance.abs(), i, balance, failed.contains(accounts[i].code)};
        ++overview.accounts;
        largest.offer(candidate);
        if (candidate.failed) {
            ++overview.failed_accounts;
            largest_failed.offer(candidate);
        }
    }
    std::vector<Candidate> drawn = largest.take();
    // Taken before failed accounts are appended, so it counts only those drawn for size.
    overview.largest = static_cast<std::int64_t>(drawn.size());
    // Accounts already drawn use up places in the failed selection: if 5 of its 20 are among the
    // largest, 15 are added.
    for (const Candidate& candidate : largest_failed.take()) {
        const bool already = std::any_of(drawn.begin(), drawn.end(),
                                         [&](const Candidate& other) { return other.index == candidate.index; });
        if (!already) drawn.push_back(candidate);
    }
    // This is the ranking the heaps select by, so after sorting the first overview.largest rows
    // are still the ones drawn for size.
    std::sort(drawn.begin(), drawn.end(), [](const Candidate& a, const Candidate& b) {
        return a.size != b.size ? a.size > b.size : a.index < b.index;
    });
    for (const Candidate& candidate : drawn) {
        overview.drawn.push_back({accounts[candidate.index].code, candidate.balance.to_string(), candidate.failed});
    }
    return overview;
}

}  // namespace veltrona::accounting
