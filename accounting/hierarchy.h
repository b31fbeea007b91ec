#pragma once
// The parent links of the chart of accounts (S_3): the children of each parent, parents
// missing from the chart, off-balance accounts without the INNE mark, and cycles.

#include "accounting/register.h"
#include "model/result.h"

#include <cstddef>
#include <limits>
#include <span>
#include <vector>

namespace veltrona::accounting {

inline constexpr std::size_t NO_ACCOUNT = std::numeric_limits<std::size_t>::max();

// The links between registered accounts, by register index. A child is linked to its S_3
// when that is not its own code; a parent missing from the chart gets no entry, since none
// of the checks looks at it.
class Hierarchy {
public:
    explicit Hierarchy(const AccountRegister& accounts);

    // The parent of an account, or NO_ACCOUNT (top account, own code, parent not in the chart).
    std::size_t parent_of(std::size_t account) const { return parent_[account]; }
    bool has_children(std::size_t account) const { return first_child_[account + 1] > first_child_[account]; }
    // Direct children in register order.
    std::span<const std::size_t> children(std::size_t account) const {
        return {children_.data() + first_child_[account], children_.data() + first_child_[account + 1]};
    }
    // Parents in the order in which they got their first child.
    const std::vector<std::size_t>& parents() const { return parents_; }

private:
    std::vector<std::size_t> parent_;
    std::vector<std::size_t> parents_;
    std::vector<std::size_t> first_child_;  // children of account i: children_[first_child_[i] .. first_child_[i+1])
    std::vector<std::size_t> children_;
};

// BRAK_NADRZEDNEGO and POZABILANSOWE_NIE_INNE, account by account in register order.
void check_structure(const AccountRegister& accounts, const Hierarchy& hierarchy, model::FileResult& result);

// Reports every cycle of parent links once (CYKL_KONT). Each account is walked once.
void check_cycles(const AccountRegister& accounts, const Hierarchy& hierarchy, model::FileResult& result);

}  // namespace veltrona::accounting
