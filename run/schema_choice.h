#pragma once
// The schema of a run, obtained the one way the terminal program and the window both use:
// none, a file the user names, the official set downloaded now, or the default set, which
// is the per-user set when every file of it matches its manifest, otherwise the Ministry's
// set downloaded, or, when the download fails, the official set shipped with the program.

#include "model/schema_origin.h"
#include "schema_setup/schema_bundle.h"
#include "schema_setup/schema_download.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace veltrona::run {

struct ObtainedSchema {
    std::filesystem::path path;
    // The download's message when the shipped set was installed in its place.
    std::optional<std::string> download_failure;
    // The hash of the whole set (schema_setup/schema_set.h); empty when it is not known.
    std::string set_sha256;
    // Why the per-user set could not be used as it was, when the shipped set replaced it:
    // one line for the user.
    std::optional<std::string> replaced_cache;
};

// Which schema a run validates against.
struct SchemaChoice {
    enum class Kind { without_xsd, given_file, download_now, default_set };
    Kind kind = Kind::default_set;
    std::filesystem::path given;  // the file, for given_file
    // No network at all: the default set is the per-user set, or the shipped one in its
    // place; download_now is not offered.
    bool offline = false;
};

// What obtaining the schema tells the user on the way; each may be left empty.
struct SchemaNotices {
    std::function<void()> missing_locally;  // the default set is not there and is being downloaded
    schema_setup::SchemaProgress progress;         // before each file a download fetches
    std::function<void(const std::string& why)> cache_replaced;   // the shipped set replaced a changed one
    std::function<void(const std::string& why)> download_failed;  // the shipped set serves instead
    std::function<void()> offline_bundled;  // offline, the shipped set serves for a missing per-user set
};

// The schema a run uses: its main file (none without XSD) and the hash of its whole set when
// the program installed or shipped it.
struct RunSchema {
    std::optional<std::filesystem::path> path;
    std::string set_sha256;
    std::optional<model::SchemaOrigin> origin;  // none without XSD
};

// Obtains the chosen schema. Offline, the download is never tried: a missing or changed
// per-user set is replaced by the shipped one without a word of a download. A given file is taken as it is (its compilation tells whether
// it serves); download_now fetches the official set with no fallback. Throws SchemaSetupError
// when nothing serves.
RunSchema obtain_schema(const SchemaChoice& choice, const schema_setup::SchemaFetch& fetch,
                        const std::filesystem::path& bundled_folder, const SchemaNotices& notices);

// Downloads the official set to default_schema_path(), reporting progress; when that fails
// with SchemaSetupError, installs the set of `bundled_folder` there instead. When both fail,
// throws SchemaSetupError whose message is the download's message, a line break and the
// shipped set's message.
ObtainedSchema download_or_bundled_schema(const schema_setup::SchemaProgress& progress, const schema_setup::SchemaFetch& fetch,
                                          const std::filesystem::path& bundled_folder);

// The schema a run uses when the user names none. A per-user set whose files all match its
// manifest is used as it is; one that does not (a file changed, missing, or not a regular
// file) is replaced by the shipped set, and `replaced_cache` says so. A missing set, or a
// per-user folder that cannot even be looked at (no rights, a loop of links), goes the way of
// download_or_bundled_schema(). Throws SchemaSetupError when nothing serves.
ObtainedSchema default_schema(const schema_setup::SchemaProgress& progress, const schema_setup::SchemaFetch& fetch,
                              const std::filesystem::path& bundled_folder);

// The hash of the whole set of `main_xsd`, installed by the program in the per-user folder or
// served from the shipped set; empty for any other schema.
std::string installed_set_sha256(const std::filesystem::path& main_xsd, const std::filesystem::path& bundled_folder);

// Where the set of `main_xsd` came from: the shipped set, or the per-user set as its
// manifest records it.
model::SchemaOrigin installed_set_origin(const std::filesystem::path& main_xsd, const std::filesystem::path& bundled_folder);

}  // namespace veltrona::run
