#pragma once
// Gathers a file's YearFigures from its records as they stream by: the root's first
// Naglowek and Podmiot1 give the header's facts, every account record (ZOiS1..ZOiS8) its
// figures, the first record of a code counting as the audit's register counts it, every
// journal entry its number.

#include "model/year_figures.h"

#include "model/element.h"

namespace veltrona::accounting {

class YearFiguresGathering {
public:
    // One record; records of other kinds are passed over.
    void note(model::Element record);
    // The figures, the entry numbers of each journal sorted and each once.
    model::YearFigures take();

private:
    void note_header(model::Element naglowek);
    void note_subject(model::Element podmiot);
    void note_account(model::Element account);

    model::YearFigures figures_;
    bool header_seen_ = false;
    bool subject_seen_ = false;
};

}  // namespace veltrona::accounting
