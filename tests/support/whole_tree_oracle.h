#pragma once
// The oracle of the differential test: the program's checks run over libxml2's whole tree
// of a file, built at once, instead of the stream of records. Each stage is driven over
// the complete tree (header, the whole document as one walk, end), the schema validated
// over the tree. Same arguments and the same result as core::validate_file for every file.

#include "accounting/options.h"
#include "model/result.h"
#include "platform/xml.h"

#include <filesystem>
#include <optional>

namespace veltrona::testing {

core::FileResult validate_file_whole_tree(const std::filesystem::path& xml_path,
                                          const std::optional<std::filesystem::path>& xsd_path,
                                          const platform::CompiledSchema* schema = nullptr,
                                          const accounting::AccountingOptions* accounting_options = nullptr);

}  // namespace veltrona::testing
