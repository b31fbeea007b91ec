#pragma once
// Where the official schema lives for this user, and compiling a schema once per run.

#include "platform/xml.h"

#include <filesystem>
#include <stdexcept>

namespace veltrona::schema_setup {

// A schema that cannot be obtained or compiled; the text is the finished Polish message.
class SchemaSetupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The schema's folder could not be made or written (a file in its place, no rights, a full disk).
class SchemaFolderError : public SchemaSetupError {
public:
    using SchemaSetupError::SchemaSetupError;
};

// LOCALAPPDATA/Veltrona_Dane/xsd_v1-1/main.xsd, or ~/.cache/... when LOCALAPPDATA is unset
// or empty. Only computes the path.
std::filesystem::path default_schema_path();

// Parses the schema safely, refuses one with a DOCTYPE and compiles it with its includes
// and imports located relative to the including file. Throws SchemaSetupError.
platform::CompiledSchema compile_schema(const std::filesystem::path& path);

}  // namespace veltrona::schema_setup
