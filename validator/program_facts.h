#pragma once
// What the terminal program says of itself: its version and the catalogue of finding codes.

#include <iosfwd>

namespace veltrona::validator {

// The program's version, the shipped schema's version and the SHA-256 of its whole set.
void print_version(std::ostream& out);

// Every finding code with its level, category and explanation, as one JSON document.
void print_finding_codes(std::ostream& out);

}  // namespace veltrona::validator
