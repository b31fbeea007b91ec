#pragma once
// The terminal's one line for a check that compares files with each other, printed after
// the files' lines.

#include "model/cross_file_result.h"

#include <string>

namespace veltrona::validator {

// "BŁĄD          Poprzedni rok: ...  |  2024.xml → 2025.xml  |  błędy=1 ostrzeżenia=2", or for a
// series "OK            Seria plików: ...  |  q1.xml, q2.xml  |  nie obejmuje całego roku  |  błędy=0
// ostrzeżenia=0" with the versions set aside named before the counts; names in printable form.
std::string cross_file_line(const model::CrossFileResult& result);

}  // namespace veltrona::validator
