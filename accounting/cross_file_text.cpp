#include "accounting/cross_file_text.h"

#include "platform/utf8_path.h"

namespace veltrona::accounting {

std::string polish_amount(const platform::Decimal& amount) {
    std::string text = amount.to_string();
    // A very large or very small exponent is written in scientific form; left as it is.
    if (text.find_first_of("Ee") != std::string::npos) return text;
    std::string sign;
    if (!text.empty() && text.front() == '-') {
        sign = "-";
        text.erase(0, 1);
    }
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ' ';
        grouped += whole[i];
    }
    if (point != std::string::npos) grouped += "," + text.substr(point + 1);
    return sign + grouped;
}

std::string sides(const char* debit_name, const platform::Decimal& debit, const char* credit_name,
                  const platform::Decimal& credit) {
    return std::string(debit_name) + " Wn " + polish_amount(debit) + "; " + credit_name + " Ma " + polish_amount(credit);
}

std::string base_name(const std::string& path) { return platform::utf8_of(platform::path_of_utf8(path).filename()); }

model::Issue cross_file_finding(const model::FindingKind& kind, std::string message, const std::string& place,
                                const std::string& account, const model::AccountFigures* figures) {
    return model::make_issue(kind, std::move(message),
                             {.account_number = account,
                             .account_name = figures != nullptr ? figures->name : std::string(),
                             .field_path = place});
}

}  // namespace veltrona::accounting
