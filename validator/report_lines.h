#pragma once
// The lines the terminal prints for each validated file.

#include "core/result.h"

#include <string>

namespace veltrona::validator {

// "BŁĄD          plik.xml  |  XSD=False  bledy=3 ostrzezenia=1"
std::string file_line(const core::FileResult& result);

// "    [BŁĄD] linia 12: message"; "?" when the line is 0 or unknown.
std::string finding_line(const core::Issue& issue);

}  // namespace veltrona::validator
