#pragma once
// Last year's closing balance beside this year's opening one: per account, the closing
// debit and credit of the previous year (S_10, S_11) must be this year's opening debit and
// credit (S_4, S_5), side by side; a changed tax or report mark (S_12_1..S_12_3) is a
// warning; an account that opens with a balance but did not exist last year is an error.
// Both sides are compared rather than the net balance: the books carry each side over as
// it stands, so equal nets with shifted sides are still a broken carry-over.

#include "accounting/cross_file_text.h"
#include "model/cross_file_result.h"
#include "model/year_figures.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltrona::accounting {

inline constexpr const char* PREVIOUS_YEAR_TITLE = "Poprzedni rok: bilans zamknięcia a bilans otwarcia";

// Whether `current` is the tax year that follows `previous` for the same taxpayer: the same
// non-empty NIP, and RokDataOd the day after the previous RokDataDo.
bool follows(const model::YearFigures& previous, const model::YearFigures& current);

// The findings of one pair, account by account in the order of their codes; `place` (the
// current file's name) becomes each finding's place.
std::vector<model::Issue> compare_years(const model::YearFigures& previous, const model::YearFigures& current,
                                        const std::string& place);

// A file's name with its figures; no figures when the file could not be read to its end.
struct NamedFigures {
    std::string file;
    const model::YearFigures* figures = nullptr;
};

// The whole check, one file at a time: the previous year's file against every file of the run
// that follows it. Only the previous year's figures are kept; a file's are compared as it comes.
// A previous file without figures, or no file that follows it, is an error of its own.
class PreviousYearCheck {
public:
    PreviousYearCheck(std::string previous_file, std::optional<model::YearFigures> previous);
    void compare(const NamedFigures& current);
    model::CrossFileResult finish() &&;

private:
    std::optional<model::YearFigures> previous_;
    model::CrossFileResult result_;
};

// The same over files given at once.
model::CrossFileResult check_previous_year(const NamedFigures& previous, const std::vector<NamedFigures>& current);

}  // namespace veltrona::accounting
