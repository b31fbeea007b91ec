#pragma once
// The oracle of the differential test: the program's checks run over libxml2's whole tree
// of a file, built at once, instead of the stream of records. Each stage is driven over
// the complete tree (header, the whole document as one walk, end), the schema validated
// over the tree. Same arguments and the same result as pipeline::validate_file for every file.

#include "accounting/options.h"
#include "model/result.h"
#include "platform/xml.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace veltrona::testing {

// The schema validator over a whole tree: its outcome (0 valid, > 0 invalid, < 0 internal
// error), its log in order and, for each entry, the element it is about (or null).
struct TreeValidation {
    int outcome = 0;
    std::vector<platform::XmlError> errors;
    std::vector<const xmlNode*> elements;
};
TreeValidation validate_whole_tree(const platform::CompiledSchema& schema, xmlDoc& document);

model::FileResult validate_file_whole_tree(const std::filesystem::path& xml_path,
                                           const std::optional<std::filesystem::path>& xsd_path,
                                           const platform::CompiledSchema* schema = nullptr,
                                           const accounting::AccountingOptions* accounting_options = nullptr);

}  // namespace veltrona::testing
