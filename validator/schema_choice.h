#pragma once
// The default schema: the per-user set when every file of it matches its manifest; otherwise
// the Ministry's set, downloaded, or, when the download fails, the official set shipped with
// the program. The terminal program and the window both go this way.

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
    // The hash of the whole set (pipeline/schema_set.h); empty when it is not known.
    std::string set_sha256;
    // Why the per-user set could not be used as it was, when the shipped set replaced it:
    // one line for the user.
    std::optional<std::string> replaced_cache;
};

// Downloads the official set to default_schema_path(), reporting progress; when that fails
// with SchemaSetupError, installs the set of `bundled_folder` there instead. When both fail,
// throws SchemaSetupError whose message is the download's message, a line break and the
// shipped set's message.
ObtainedSchema download_or_bundled_schema(const core::SchemaProgress& progress, const core::SchemaFetch& fetch,
                                          const std::filesystem::path& bundled_folder);

// The schema a run uses when the user names none. A per-user set whose files all match its
// manifest is used as it is; one that does not (a file changed, missing, or not a regular
// file) is replaced by the shipped set, and `replaced_cache` says so. A missing set, or a
// per-user folder that cannot even be looked at (no rights, a loop of links), goes the way of
// download_or_bundled_schema(). Throws SchemaSetupError when nothing serves.
ObtainedSchema default_schema(const core::SchemaProgress& progress, const core::SchemaFetch& fetch,
                              const std::filesystem::path& bundled_folder);

// The hash of the whole set of `main_xsd`, installed by the program in the per-user folder or
// served from the shipped set; empty for any other schema.
std::string installed_set_sha256(const std::filesystem::path& main_xsd, const std::filesystem::path& bundled_folder);

}  // namespace veltrona::validator
