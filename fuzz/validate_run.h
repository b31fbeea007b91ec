#pragma once
// One fuzz input through the whole validation of a file and the HTML report of its result.

#include "platform/xml.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace veltrona::fuzz {

// Writes the bytes to a scratch file, validates it with pipeline::validate_file (with the given
// schema when there is one), reads back every finding and writes the HTML report. Aborts
// when a later stage of the validation stopped on an error other than an amount too large
// for the decimal arithmetic: that stage's guard turns any error into a warning, which
// would otherwise hide faults from the fuzzer.
void validate_and_report(std::string_view bytes, const std::optional<std::filesystem::path>& xsd_path,
                         const platform::CompiledSchema* schema);

}  // namespace veltrona::fuzz
