#pragma once
// The lines the terminal prints for each validated file, and outside texts made safe to print.

#include "model/result.h"

#include <string>
#include <string_view>

namespace veltrona::validator {

// "BŁĄD          plik.xml  |  XSD=False  bledy=3 ostrzezenia=1"; the name in printable form.
std::string file_line(const model::FileResult& result);

// "    [BŁĄD] linia 12: message"; "?" when the line is 0 or unknown; the message in printable form.
std::string finding_line(const model::Issue& issue);

// An outside text (a path, an error message holding one, an argument) as the terminal shows
// it: each of its lines in platform::printable_form, so no control character reaches the
// terminal; the line feeds between the lines stay.
std::string terminal_text(std::string_view text);

}  // namespace veltrona::validator
