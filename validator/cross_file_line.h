#pragma once
// The terminal's one line for a check that compares files with each other, printed after
// the files' lines.

#include "model/cross_file_result.h"

#include <string>

namespace veltrona::validator {

// "BŁĄD          Poprzedni rok: ...  |  2024.xml → 2025.xml  |  błędy=1 ostrzeżenia=2"; names in
// printable form.
std::string cross_file_line(const core::CrossFileResult& result);

}  // namespace veltrona::validator
