#pragma once
// Download of the official JPK_KR_PD(1) schema and every schema file it refers to,
// installed as a local set whose references all point to local files.

#include "schema_setup/schema.h"
#include "schema_setup/schema_fetch.h"

#include <filesystem>
#include <string_view>
#include <functional>
#include <string>

namespace veltrona::schema_setup {

// Receives each progress message ("Pobieranie schematu 1: www.gov.pl", ...).
using SchemaProgress = std::function<void(const std::string& message)>;

// Fetches OFFICIAL_XSD and, depth first, every file it imports, includes, redefines or
// overrides (at most MAX_SCHEMA_FILES, each at most MAX_XSD_BYTES), rewrites the references
// to "deps/{h}.xsd", compiles the set and replaces the folder of `destination` with it as
// a whole: "main.xsd", "deps", "originals" and "manifest.json". Returns `destination`.
// `fetch` defaults to https_schema_fetch() (system trust store); `progress` may be empty.
// Throws SchemaSetupError; SchemaFolderError, naming the folder and the cause, when the
// cache folder cannot be made or written. The cache folder is left as it was on any failure.
// The manifest records `origin`: "downloaded", or "bundled" for the set shipped with the program.
std::filesystem::path download_official_schema(const SchemaProgress& progress = {},
                                               const std::filesystem::path& destination = default_schema_path(),
                                               const SchemaFetch& fetch = {}, std::string_view origin = "downloaded");

}  // namespace veltrona::schema_setup
