#pragma once
// The official schema set shipped with the program: installed into the per-user cache when
// it cannot be downloaded, so that a first run without network still validates.

#include "schema_setup/schema.h"
#include "schema_setup/schema_fetch.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace veltrona::schema_setup {

// Version of the official schema set shipped with the program.
inline constexpr std::string_view BUNDLED_SCHEMA_VERSION = "1-1";

// "schemas/jpk_kr_pd_1-1" beside the program, else in the installed data folder
// (platform/shipped_files.h): "official/" holds the Ministry's files.
std::filesystem::path bundled_schema_folder();

// A fetch that answers each official address of the set with the bytes of its file in
// "{folder}/official/", after checking them against the SHA-256 built into the program.
// Any other address, a missing file or other bytes throw SchemaSetupError.
SchemaFetch bundled_schema_fetch(const std::filesystem::path& folder = bundled_schema_folder());

// The main file of the shipped set's "local/" copy, which compiles where it is, when every
// file of that copy has the SHA-256 built into the program; nothing otherwise.
std::optional<std::filesystem::path> bundled_schema_in_place(const std::filesystem::path& folder = bundled_schema_folder());

// The hash of the whole shipped "local/" set (schema_setup/schema_set.h), from the SHA-256 built
// into the program: what bundled_schema_in_place() serves.
std::string bundled_schema_set_sha256();

// Whether the schema whose main file is `main_xsd` is the official set the program's compiled
// validator was generated from: the shipped "local/" layout (the main file and the files it
// includes beside it, each with the SHA-256 built into the program), or a set installed by
// download_official_schema (checked against its manifest, which records originals with exactly
// the Ministry's SHA-256, rewritten by the program's own code). Never throws.
bool is_official_schema_set(const std::filesystem::path& main_xsd);

// Installs the shipped set into the cache of `destination` exactly as a download would
// (same rewriting, compilation and manifest) and returns `destination`. When the cache
// cannot be written, returns bundled_schema_in_place() instead. Throws SchemaSetupError
// when neither serves.
std::filesystem::path install_bundled_schema(const std::filesystem::path& destination = default_schema_path(),
                                             const std::filesystem::path& folder = bundled_schema_folder());

}  // namespace veltrona::schema_setup
