#pragma once
// Gaps in the numeric entry numbers (D_1) of each journal (D_2).

#include "model/result.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace veltrona::extra_checks::detail {

class NumberingGaps {
public:
    // Notes an entry of `journal`; only numbers of 1 to 18 ASCII digits take part,
    // read as integers (so "007" and "7" are the same number).
    void note(std::string_view journal, std::string_view number, long line);

    // One warning per journal whose distinct numbers leave numbers out, in order of the
    // journals' first numeric entries, at the line of that entry.
    void report(model::FileResult& result);

private:
    struct Journal {
        std::string name;
        long first_line = 0;
        std::vector<std::uint64_t> numbers;
    };
    std::vector<Journal> journals_;
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> index_by_name_;
};

}  // namespace veltrona::extra_checks::detail
