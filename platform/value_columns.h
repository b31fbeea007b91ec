#pragma once
// Where values stand on long lines: a file written on one line (as many exporters write
// them) gives every finding the same line, and a finding without a column would otherwise
// show the line's start. Its value, found where the file holds it, tells where to look.

#include "platform/input_file.h"

#include <map>
#include <set>
#include <string>
#include <utility>

namespace veltrona::platform {

// For each wanted line and value, the byte column (from 1) of the first place on that line
// where the value is an element's whole content (">value<") or an attribute's whole value
// (in quotes), compared as text decoded as line pieces decode it, with the predefined
// entities (&amp; &lt; &gt; &quot; &apos;) read as their characters. Values not found there
// are left out. Reads the file once, from its first byte up to the last line wanted.
std::map<std::pair<long, std::string>, long> value_columns(InputFile& file,
                                                          const std::map<long, std::set<std::string>>& wanted);

// libxml2 counts columns in characters, the pieces of lines in bytes: for each wanted line
// and character column (from 1), the byte column (from 1) of that character, as line pieces
// decode the file. Columns past the line's end are left out. Reads the file once, from its
// first byte up to the last line wanted.
std::map<std::pair<long, long>, long> byte_columns(InputFile& file, const std::map<long, std::set<long>>& wanted);

}  // namespace veltrona::platform
