#pragma once
// Drives core/compiled_validator from libxml2's SAX2 parse (no schema, no tree): the fast
// verdict on a document. False for a document that is not well-formed as well as for an
// invalid one; either way libxml2's own validation tells why.

#include <filesystem>
#include <string_view>

namespace veltrona::core {

bool compiled_schema_accepts(std::string_view document);
bool compiled_schema_accepts_file(const std::filesystem::path& path);

}  // namespace veltrona::core
