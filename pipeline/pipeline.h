#pragma once
// One file through the checks: reading, XML safety, root and namespace, XSD validation,
// then the later stages, each under its own guard.

#include "accounting/options.h"
#include "model/result.h"
#include "platform/xml.h"

#include <filesystem>
#include <optional>

namespace veltrona::core {

// Without xsd_path the file is checked without XSD. `schema`, when given, must have been
// compiled from xsd_path; without it the schema is compiled here. The accounting options
// go to the audit unchanged; without them it uses its defaults.
// The file is read as a stream of records; a document whose parts come in an order the
// checks cannot follow in one pass is read twice more, first ahead for the facts the later
// records need, then in order. `readings`, when given, gets how many readings were made
// (0 when the file was not read at all, 1, or 3).
FileResult validate_file(const std::filesystem::path& xml_path,
                         const std::optional<std::filesystem::path>& xsd_path,
                         const platform::CompiledSchema* schema = nullptr,
                         const accounting::AccountingOptions* accounting_options = nullptr, int* readings = nullptr);

// The same checks over libxml2's whole tree of the file, built at once; gives the same
// result as validate_file for every file.
FileResult validate_file_whole_tree(const std::filesystem::path& xml_path,
                                    const std::optional<std::filesystem::path>& xsd_path,
                                    const platform::CompiledSchema* schema = nullptr,
                                    const accounting::AccountingOptions* accounting_options = nullptr);

}  // namespace veltrona::core
