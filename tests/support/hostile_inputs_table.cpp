/*
 * Looks up what the documentation states for a case by parsing its Markdown table line by line,
 * reading the file anew for each lookup.
 */
#include "support/hostile_inputs_table.h"

#include "support/files.h"

#include <sstream>
#include <vector>

namespace veltrona::testing {
namespace {

// The cells of one table row "| a | b | c |", trimmed, with escaped pipes kept in the cell.
std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> result;
    std::string cell;
    // Starts after the leading pipe. A cell is stored only at its closing pipe, so "| a\|b | c |"
    // gives "a|b" and "c", and text after the last pipe is dropped.
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
            cell += '|';
            ++i;
        } else if (line[i] == '|') {
            auto first = cell.find_first_not_of(' ');
            auto last = cell.find_last_not_of(' ');
            result.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    return result;
}

}  // namespace

std::optional<std::string> documented_outcome(const std::string& id) {
    std::istringstream table(read_text(source_path("docs/hostile_inputs.md")));
    for (std::string line; std::getline(table, line);) {
        if (!line.starts_with("|")) continue;
        auto row = cells(line);
        // The size check guards row[2]; the first matching row wins.
        if (row.size() >= 3 && row[0] == "`" + id + "`") return row[2];
    }
    return std::nullopt;
}

}  // namespace veltrona::testing
