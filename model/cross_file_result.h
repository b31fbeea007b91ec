#pragma once
// The findings of a check that compares files with each other (last year's closing balance
// with this year's opening one): shown once, in a section of its own, apart from the files'
// own findings.

#include "model/result.h"

#include <string>
#include <vector>

namespace veltrona::core {

struct CrossFileResult {
    std::string title;               // the check's name, as the outputs head its section
    std::vector<std::string> files;  // the files compared, in the order the check took them
    std::vector<Issue> issues;

    std::int64_t errors() const;
    std::int64_t warnings() const;
    // BŁĄD with an error, OSTRZEŻENIA with a warning, OK otherwise.
    Status status() const;
};

}  // namespace veltrona::core
