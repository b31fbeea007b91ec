#pragma once
// What the checks across files share in their findings: amounts in Polish form, the two
// sides of an account, a file's name and a finding placed in a file rather than at a line.

#include "model/result.h"
#include "model/year_figures.h"
#include "platform/decimal.h"
#include "platform/polish_amount.h"

#include <string>

namespace veltrona::accounting {

// "12 345,60", "-8 610,00": the amount as written in Polish, its scale kept.
using platform::polish_amount;

// "S_4 Wn 100,00; S_5 Ma 0,00"
std::string sides(const char* debit_name, const platform::Decimal& debit, const char* credit_name,
                  const platform::Decimal& credit);

// The last part of a path given as UTF-8: how the checks' messages name a file.
std::string base_name(const std::string& path);

// A finding of `kind` whose place is the file named `place`, about the account `account`
// when one is given.
model::Issue cross_file_finding(const model::FindingKind& kind, std::string message, const std::string& place,
                                const std::string& account = {}, const model::AccountFigures* figures = nullptr);

}  // namespace veltrona::accounting
