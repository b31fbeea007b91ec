/*
 * Turns the parent codes of the chart into index links and checks them. The Hierarchy constructor
 * resolves each code once and packs the children of all accounts into one array; check_structure
 * and check_cycles then read those links, so both need a Hierarchy built from the same, unchanged
 * register. Findings go straight into the result.
 */
#include "accounting/hierarchy.h"

#include "model/tax_marks.h"
#include "platform/text.h"

#include <string>
#include <string_view>

namespace veltrona::accounting {
namespace {

// Writes the walk from position `from` on and closes it with the repeated account: walk A, B, C
// with from 1 and B repeated gives "B -> C -> B".
std::string _chain(const AccountRegister& accounts, const std::vector<std::size_t>& walk, std::size_t from,
                   std::size_t repeated) {
    std::string chain;
    for (std::size_t i = from; i < walk.size(); ++i) chain += accounts[walk[i]].code + " -> ";
    return chain + accounts[repeated].code;
}

}  // namespace

Hierarchy::Hierarchy(const AccountRegister& accounts)
    : parent_(accounts.size(), NO_ACCOUNT), first_child_(accounts.size() + 1, 0) {
    // Count the children of each parent, noting parents in the order of their first child,
    // then place the children in register order.
    for (std::size_t index = 0; index < accounts.size(); ++index) {
        const AccountRecord& account = accounts[index];
        if (account.parent.empty() || account.parent == account.code) continue;
        const std::optional<std::size_t> parent = accounts.find(account.parent);
        if (!parent) continue;
        parent_[index] = *parent;
        // Counts are kept one slot to the right, so that the running sum below turns them into
        // start offsets. With A the parent of B and C, and B the parent of D, the counts 0, 2, 1,
        // 0, 0 become 0, 2, 3, 3, 3: A's children fill slots 0 and 1, B's child slot 2.
        if (first_child_[*parent + 1]++ == 0) parents_.push_back(*parent);
    }
    for (std::size_t index = 0; index < accounts.size(); ++index) first_child_[index + 1] += first_child_[index];
    children_.resize(first_child_.back());
    // A separate copy moves forward as children are placed; first_child_ must keep the starts.
    std::vector<std::size_t> next = first_child_;
    for (std::size_t index = 0; index < accounts.size(); ++index) {
        if (parent_[index] != NO_ACCOUNT) children_[next[parent_[index]]++] = index;
    }
}

void check_structure(const AccountRegister& accounts, const Hierarchy& hierarchy, model::FileResult& result) {
    for (std::size_t index = 0; index < accounts.size(); ++index) {
        const AccountRecord& account = accounts[index];
        // NO_ACCOUNT also stands for a top account and for one naming itself, so both are ruled
        // out before the parent is called missing.
        const bool parent_missing = !account.parent.empty() && account.parent != account.code &&
                                    hierarchy.parent_of(index) == NO_ACCOUNT;
        if (parent_missing) {
            result.add(model::finding::BRAK_NADRZEDNEGO,
                       "Konto " + account.code + " wskazuje S_3=" + account.parent +
                           ", ale konto nadrzedne nie wystepuje w ZOiS.",
                       {.line = account.line});
        }
        if (model::is_off_balance_mark(account.tag) && account.tag_kr != "INNE") {
            result.add(model::finding::POZABILANSOWE_NIE_INNE,
                       "Konto " + account.code + ": znacznik " + account.tag +
                           " oznacza konto pozabilansowe; MF wskazuje S_12_1=INNE (jest " +
                           platform::quoted(account.tag_kr) + ").",
                       {.line = account.line});
        }
    }
}

void check_cycles(const AccountRegister& accounts, const Hierarchy& hierarchy, model::FileResult& result) {
    std::vector<bool> finished(accounts.size(), false);
    std::vector<std::size_t> position(accounts.size(), NO_ACCOUNT);  // place in the current walk
    std::vector<std::size_t> walk;
    for (std::size_t start = 0; start < accounts.size(); ++start) {
        if (finished[start]) continue;
        walk.clear();
        // The walk climbs parent links until a top account, a missing parent, an account
        // finished by an earlier walk, or an account already met in this walk (a cycle).
        for (std::size_t current = start; current != NO_ACCOUNT && !finished[current];
             current = hierarchy.parent_of(current)) {
            // Accounts that only lead into the cycle stay out of the message, since the chain
            // starts at the first meeting with the repeated one. An account naming itself has no
            // link and is not reported as a cycle.
            if (position[current] != NO_ACCOUNT) {
                result.add(model::finding::CYKL_KONT,
                           "Cykliczne powiazania S_3: " + _chain(accounts, walk, position[current], current),
                           {.line = accounts[current].line});
                break;
            }
            position[current] = walk.size();
            walk.push_back(current);
        }
        // The whole walk is marked, lead-in accounts included, so a later walk reaching any of
        // them stops without reporting the same cycle again.
        for (std::size_t visited : walk) {
            finished[visited] = true;
            position[visited] = NO_ACCOUNT;
        }
    }
}

}  // namespace veltrona::accounting
