// Reads one operation per line from standard input and writes one result line each:
//   add A B | sub A B   the rounded sum or difference, or OVERFLOW
//   addto A B           the same sum by A += B, or OVERFLOW
//   abs A               the rounded absolute value, or OVERFLOW
//   neg A               the exact negation
//   cmp A B             -1, 0 or 1
//   str A               A as text
//   parse TEXT          TEXT (everything after "parse ") as a number, or INVALID
// Operands A and B are single words; an operand that does not parse gives BADOPERAND.
// decimal_differential.py compares the lines with Python's decimal module.

#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/decimal.h"

namespace {

using veltrona::platform::Decimal;
using veltrona::platform::DecimalOverflow;

std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        words.push_back(text.substr(0, blank));
        text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
    }
    return words;
}

std::string answer(std::string_view line) {
    constexpr std::string_view PARSE = "parse ";
    if (line.starts_with(PARSE)) {
        const std::optional<Decimal> value = Decimal::parse(line.substr(PARSE.size()));
        return value ? value->to_string() : "INVALID";
    }
    const std::vector<std::string_view> words = split_words(line);
    std::vector<Decimal> operands;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::optional<Decimal> value = Decimal::parse(words[i]);
        if (!value) {
            return "BADOPERAND";
        }
        operands.push_back(*value);
    }
    const std::string_view operation = words.empty() ? std::string_view{} : words[0];
    try {
        if (operation == "add" && operands.size() == 2) {
            return (operands[0] + operands[1]).to_string();
        }
        if (operation == "addto" && operands.size() == 2) {
            Decimal sum = operands[0];
            sum += operands[1];
            return sum.to_string();
        }
        if (operation == "sub" && operands.size() == 2) {
            return (operands[0] - operands[1]).to_string();
        }
        if (operation == "abs" && operands.size() == 1) {
            return operands[0].abs().to_string();
        }
        if (operation == "neg" && operands.size() == 1) {
            return operands[0].negated().to_string();
        }
        if (operation == "str" && operands.size() == 1) {
            return operands[0].to_string();
        }
        if (operation == "cmp" && operands.size() == 2) {
            const std::strong_ordering order = operands[0].compare(operands[1]);
            return order < 0 ? "-1" : order > 0 ? "1" : "0";
        }
    } catch (const DecimalOverflow&) {
        return "OVERFLOW";
    }
    return "BADLINE";
}

}  // namespace

int main() {
    std::ios::sync_with_stdio(false);
    std::string line;
    std::string output;
    while (std::getline(std::cin, line)) {
        output += answer(line);
        output += '\n';
    }
    std::cout << output;
    return std::cout.good() ? 0 : 1;
}
