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
FileResult validate_file(const std::filesystem::path& xml_path,
                         const std::optional<std::filesystem::path>& xsd_path,
                         const platform::CompiledSchema* schema = nullptr,
                         const accounting::AccountingOptions* accounting_options = nullptr);

// The same checks over libxml2's whole tree of the file, built at once. validate_file reads
// the file as a stream of records instead, and comes here for documents whose parts are not
// in the order the stream relies on; both give the same result for every file.
FileResult validate_file_whole_tree(const std::filesystem::path& xml_path,
                                    const std::optional<std::filesystem::path>& xsd_path,
                                    const platform::CompiledSchema* schema = nullptr,
                                    const accounting::AccountingOptions* accounting_options = nullptr);

}  // namespace veltrona::core
