/*
 * Builds the shared wording and finding layout of checks that compare files, so that amounts, file
 * names and places look the same in each message.
 */
#include "accounting/cross_file_text.h"

#include "platform/utf8_path.h"

namespace veltrona::accounting {

std::string sides(const char* debit_name, const platform::Decimal& debit, const char* credit_name,
                  const platform::Decimal& credit) {
    return std::string(debit_name) + " Wn " + polish_amount(debit) + "; " + credit_name + " Ma " + polish_amount(credit);
}

// Only the text is examined, not the disk: "dane/mapa.csv" gives "mapa.csv", and a path ending in
// a slash gives an empty name.
std::string base_name(const std::string& path) { return platform::utf8_of(platform::path_of_utf8(path).filename()); }

model::Issue cross_file_finding(const model::FindingKind& kind, std::string message, const std::string& place,
                                const std::string& account, const model::AccountFigures* figures) {
    return model::make_issue(kind, std::move(message),
                             {.account_number = account,
                             .account_name = figures != nullptr ? figures->name : std::string(),
                             .field_path = place});
}

}  // namespace veltrona::accounting
