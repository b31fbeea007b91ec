#pragma once
// What one file says about its taxpayer's year, kept to compare files with each other: the
// header's facts and, per account, its amounts, marks and name. Gathered while the file
// streams (accounting/year_figures_gathering.h); the document itself is not kept.

#include "platform/decimal.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrona::model {

// Indexes into AccountFigures::amounts.
enum class AmountField { S_4, S_5, S_6, S_7, S_8, S_9, S_10, S_11 };

// The figures of one account, from its first record (S_1) in the file.
struct AccountFigures {
    std::string name;  // S_2
    // S_4..S_11 in that order, in grosze; 0 when the field is absent or empty. Kept as whole
    // numbers so that a run with many files keeps little per account.
    std::array<std::int64_t, 8> cents{};
    // A field of S_4..S_11 that holds text that is not an amount of at most two decimal places
    // and 18 digits (what the schema allows): the file's own checks report it, and
    // comparisons leave the account out.
    bool unreadable = false;
    std::array<std::string, 3> marks;  // S_12_1, S_12_2, S_12_3, trimmed; empty when absent
    std::optional<long> line;          // line of the account's record

    // The amount of a field with two decimal places, 0 when the field is absent or empty.
    platform::Decimal amount(AmountField field) const;
};

// "-1234.5" -> -123450: an amount of at most two decimal places and 18 digits, in grosze.
std::optional<std::int64_t> cents_of(const platform::Decimal& amount);
// The same of a text in the plain form [-]digits[.digits]; nothing for any other text.
std::optional<std::int64_t> plain_cents(std::string_view text);

struct YearFigures {
    std::string nip;            // Podmiot1/IdentyfikatorPodmiotu/NIP
    std::string year_from;      // RokDataOd
    std::string year_to;        // RokDataDo
    std::string period_from;    // DataOd
    std::string period_to;      // DataDo
    std::string purpose;        // CelZlozenia
    std::string created;        // DataWytworzeniaJPK
    std::string currency;       // DomyslnyKodWaluty
    std::string variant;        // WariantFormularza
    std::map<std::string, AccountFigures> accounts;  // by S_1
    // The entry numbers (D_1) of every journal (D_2), sorted, each once.
    std::map<std::string, std::vector<std::string>> entry_numbers;
};

}  // namespace veltrona::model
