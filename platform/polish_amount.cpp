/*
 * Both functions work on the digits as text and set the minus aside before grouping, since it
 * would count as a character: "-123456" would come out as "- 123 456".
 */
#include "platform/polish_amount.h"

namespace veltrona::platform {

namespace {

// "1 234 567" from "1234567".
std::string grouped_thousands(const std::string& whole) {
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A space goes in where the characters left are a multiple of three: in "1234567" before
        // index 1 (6 left) and index 4 (3 left).
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ' ';
        grouped += whole[i];
    }
    return grouped;
}

}  // namespace

std::string polish_count(std::int64_t count) {
    const std::string digits = std::to_string(count);
    // Cutting the sign from the text avoids negating the count, which would overflow for the
    // lowest value.
    if (count < 0) return "-" + grouped_thousands(digits.substr(1));
    return grouped_thousands(digits);
}

std::string polish_amount(const Decimal& amount) {
    std::string text = amount.to_string();
    // A very large or very small exponent is written in scientific form; left as it is.
    if (text.find_first_of("Ee") != std::string::npos) return text;
    std::string sign;
    if (!text.empty() && text.front() == '-') {
        sign = "-";
        text.erase(0, 1);
    }
    const std::size_t point = text.find('.');
    std::string grouped = grouped_thousands(text.substr(0, point));
    if (point != std::string::npos) grouped += "," + text.substr(point + 1);
    return sign + grouped;
}

}  // namespace veltrona::platform
