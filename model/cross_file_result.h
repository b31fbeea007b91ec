#pragma once
// The findings of a check that compares files with each other (last year's closing balance
// with this year's opening one, the files of a year split into periods): shown once, in a section of its own, apart from the files'
// own findings.

#include "model/comparison.h"
#include "model/result.h"

#include <memory>

#include <optional>
#include <string>
#include <vector>

namespace veltrona::model {

// One file of a taxpayer's split series: its period and whether the series used it or set
// it aside as an older version of the same period.
struct SeriesMember {
    std::string file;
    std::string period_from;  // DataOd
    std::string period_to;    // DataDo
    std::string purpose;      // CelZlozenia
    std::string created;      // DataWytworzeniaJPK
    bool used = true;
};

// What a series check found beside its findings.
struct SeriesFacts {
    std::string nip;
    std::string year_from;  // the tax year of the series' first file
    std::string year_to;
    std::vector<SeriesMember> members;  // the used files in the order of their periods, then the others
    bool covers_whole_year = false;     // periods from RokDataOd to RokDataDo without a gap
};

struct CrossFileResult {
    std::string title;               // the check's name, as the outputs head its section
    std::vector<std::string> files;  // the files compared, in the order the check took them
    std::vector<Issue> issues;
    std::optional<SeriesFacts> series;  // only for a taxpayer's split series
    // Only for a correction compared with its original; shared, as its lists can be long.
    std::shared_ptr<const Comparison> comparison;

    std::int64_t errors() const;
    std::int64_t warnings() const;
    // BŁĄD with an error, OSTRZEŻENIA with a warning, OK otherwise.
    Status status() const;
};

}  // namespace veltrona::model
