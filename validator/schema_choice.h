#pragma once
// The default schema when none is installed for this user: the Ministry's set, downloaded,
// or, when the download fails, the official set shipped with the program. The terminal
// program and the window both go this way.

#include "pipeline/schema_bundle.h"
#include "pipeline/schema_download.h"

#include <filesystem>
#include <optional>
#include <string>

namespace veltrona::validator {

struct ObtainedSchema {
    std::filesystem::path path;
    // The download's message when the shipped set was installed in its place.
    std::optional<std::string> download_failure;
};

// Downloads the official set to default_schema_path(), reporting progress; when that fails
// with SchemaSetupError, installs the set of `bundled_folder` there instead. When both fail,
// throws SchemaSetupError whose message is the download's message, a line break and the
// shipped set's message.
ObtainedSchema download_or_bundled_schema(const core::SchemaProgress& progress, const core::SchemaFetch& fetch,
                                          const std::filesystem::path& bundled_folder);

}  // namespace veltrona::validator
