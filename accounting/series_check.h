#pragma once
// A taxpayer's year split into files for consecutive periods, checked as a whole. Files are
// grouped by NIP and tax year (RokDataOd–RokDataDo; files whose tax years overlap fall into
// one group, so a file that states another tax year is found rather than left alone). Files
// of the same period are versions: the group uses the latest (a correction over an original,
// then the later DataWytworzeniaJPK) and sets the others aside. Over the files used, in the
// order of their periods:
// - each period lies in the tax year; one follows the other without a gap or an overlap;
// - tax year, currency and form variant are those of the first file;
// - per account, the opening balance of the year (S_4, S_5) is the same in every file; the
//   cumulative turnover (S_8, S_9) is the previous file's plus this period's (S_6, S_7);
//   an account with a balance or a cumulative turnover does not vanish from a later file;
//   its marks (S_12_1..S_12_3) do not change (a warning);
// - no journal's entry number (D_1) appears in two files.
// Only the files' figures are needed, never the files themselves.

#include "accounting/year_comparison.h"
#include "model/cross_file_result.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veltrona::accounting {

// One result per group with files of two or more periods, groups in the order of NIP and tax
// year (a group whose files are all versions of one period is no series).
// Files without figures (not read to their end) or without a NIP or readable dates take no
// part.
std::vector<model::CrossFileResult> check_series(const std::vector<NamedFigures>& files);

// Whether `a` (the run's file number `a_order`) is a newer version of its period than `b`:
// a correction over an original, then the later DataWytworzeniaJPK, then the later file.
bool newer_version(const model::YearFigures& a, std::size_t a_order, const model::YearFigures& b, std::size_t b_order);

// The files of a run as they come, for check_series. A version of a period that a newer file
// of the same taxpayer and period replaces keeps only its header facts, so many exports of one
// period cost the figures of one.
class SeriesFigures {
public:
    void add(std::string file, std::optional<model::YearFigures> figures);
    std::vector<model::CrossFileResult> check() const;

private:
    std::vector<std::string> files_;
    std::vector<std::optional<model::YearFigures>> figures_;
    // By NIP, tax year and period: the newest file so far.
    std::map<std::array<std::string, 5>, std::size_t> newest_;
};

}  // namespace veltrona::accounting
