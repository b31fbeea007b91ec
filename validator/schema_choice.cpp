/*
 * Decides which schema a run uses and records how it was obtained. A cached set that matches its
 * manifest is used without the network; one that does not match is replaced by the shipped set;
 * when there is none, a download is tried first and the shipped set second. Each way also yields
 * the SHA-256 of the chosen set.
 */
#include "validator/schema_choice.h"

#include "pipeline/schema_set.h"
#include "platform/text.h"
#include "platform/utf8_path.h"

#include <system_error>

namespace veltrona::validator {

ObtainedSchema download_or_bundled_schema(const core::SchemaProgress& progress, const core::SchemaFetch& fetch,
                                          const std::filesystem::path& bundled_folder) {
    const auto destination = core::default_schema_path();
    ObtainedSchema obtained;
    try {
        obtained.path = core::download_official_schema(progress, destination, fetch);
    } catch (const core::SchemaSetupError& download_error) {
        // download_failure is filled only once the shipped set has taken over, so a caller can
        // tell this case from a successful download. If that fails as well, one error carries both
        // messages, the download's first.
        try {
            obtained.path = core::install_bundled_schema(destination, bundled_folder);
            obtained.download_failure = download_error.what();
        } catch (const core::SchemaSetupError& bundle_error) {
            throw core::SchemaSetupError(std::string(download_error.what()) + "\n" + bundle_error.what());
        }
    }
    obtained.set_sha256 = installed_set_sha256(obtained.path, bundled_folder);
    return obtained;
}

ObtainedSchema default_schema(const core::SchemaProgress& progress, const core::SchemaFetch& fetch,
                              const std::filesystem::path& bundled_folder) {
    namespace fs = std::filesystem;
    const auto destination = core::default_schema_path();
    // The error_code overload reports a failed lookup through the status instead of throwing.
    std::error_code error;
    const fs::file_status status = fs::status(destination, error);
    // Not there, or not to be looked at (a folder of another user, a loop of links): the
    // download, then the shipped set, which serves from where it is when the folder refuses it.
    if (!fs::exists(status)) return download_or_bundled_schema(progress, fetch, bundled_folder);

    const core::SchemaSetCheck check = core::check_schema_set(destination);
    if (check.set_sha256) return {destination, std::nullopt, *check.set_sha256, std::nullopt};

    // The cache exists but fails its check: no download is tried here, and replaced_cache tells
    // the user what was used instead and how to refresh it.
    ObtainedSchema obtained;
    obtained.path = core::install_bundled_schema(destination, bundled_folder);
    obtained.set_sha256 = installed_set_sha256(obtained.path, bundled_folder);
    obtained.replaced_cache = "Schemat w folderze " + platform::quoted(platform::utf8_of(destination.parent_path())) +
                              " nie zgadza się z manifestem (" + check.failure +
                              "); użyto wbudowanego oficjalnego schematu MF w wersji " +
                              std::string(core::BUNDLED_SCHEMA_VERSION) + ", odśwież go opcją --download-xsd.";
    return obtained;
}

std::string installed_set_sha256(const std::filesystem::path& main_xsd, const std::filesystem::path& bundled_folder) {
    // The install may return the shipped set where it lies instead of a copy; that path gets the
    // shipped set's own hash. Other paths are checked on disk, and a failed check gives an empty
    // string.
    if (auto in_place = core::bundled_schema_in_place(bundled_folder); in_place && *in_place == main_xsd) {
        return core::bundled_schema_set_sha256();
    }
    return core::check_schema_set(main_xsd).set_sha256.value_or("");
}

}  // namespace veltrona::validator
