#pragma once
// Gathers a file's YearFigures from its records as they stream by: the root's first
// Naglowek and Podmiot1 give the header's facts, every account record (ZOiS1..ZOiS8) its
// figures, the first record of a code counting as the audit's register counts it, every
// journal entry its number.

#include "model/year_figures.h"

#include <libxml/tree.h>

namespace veltrona::accounting {

class YearFiguresGathering {
public:
    // One record; records of other kinds are passed over.
    void note(const xmlNode* record);
    // The figures, the entry numbers of each journal sorted and each once.
    model::YearFigures take();

private:
    void note_header(const xmlNode* naglowek);
    void note_subject(const xmlNode* podmiot);
    void note_account(const xmlNode* account);

    model::YearFigures figures_;
    bool header_seen_ = false;
    bool subject_seen_ = false;
};

}  // namespace veltrona::accounting
