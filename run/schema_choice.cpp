/*
 * Turns a SchemaChoice into the main file of a schema, the hash of its set and its origin.
 * obtain_schema settles three of the kinds itself and sends the default set through
 * default_schema, which checks the per-user set and turns to download_or_bundled_schema when there
 * is none to look at. Those two report what happened in the optional fields of ObtainedSchema, and
 * obtain_schema turns these into notices. Hash and origin are worked out last, from the path that
 * really serves.
 */
#include "run/schema_choice.h"

#include "model/constants.h"
#include "platform/text.h"
#include "platform/utf8_path.h"
#include "schema_setup/schema_set.h"

#include <system_error>

namespace veltrona::run {

ObtainedSchema download_or_bundled_schema(const schema_setup::SchemaProgress& progress, const schema_setup::SchemaFetch& fetch,
                                          const std::filesystem::path& bundled_folder) {
    const auto destination = schema_setup::default_schema_path();
    ObtainedSchema obtained;
    try {
        obtained.path = schema_setup::download_official_schema(progress, destination, fetch);
    } catch (const schema_setup::SchemaSetupError& download_error) {
        // SchemaFolderError derives from the caught type, so a folder that refuses the download
        // leads here as well. An exception of another type passes through without trying the
        // shipped set.
        try {
            obtained.path = schema_setup::install_bundled_schema(destination, bundled_folder);
            // Set only once the installation has succeeded, so a filled download_failure means
            // that the shipped set serves.
            obtained.download_failure = download_error.what();
        } catch (const schema_setup::SchemaSetupError& bundle_error) {
            throw schema_setup::SchemaSetupError(std::string(download_error.what()) + "\n" + bundle_error.what());
        }
    }
    // Asked for obtained.path, not destination: the shipped set may serve from its own folder.
    obtained.set_sha256 = installed_set_sha256(obtained.path, bundled_folder);
    return obtained;
}

ObtainedSchema default_schema(const schema_setup::SchemaProgress& progress, const schema_setup::SchemaFetch& fetch,
                              const std::filesystem::path& bundled_folder) {
    namespace fs = std::filesystem;
    const auto destination = schema_setup::default_schema_path();
    std::error_code error;
    const fs::file_status status = fs::status(destination, error);
    // Not there, or not to be looked at (a folder of another user, a loop of links): the
    // download, then the shipped set, which serves from where it is when the folder refuses it.
    if (!fs::exists(status)) return download_or_bundled_schema(progress, fetch, bundled_folder);

    const schema_setup::SchemaSetCheck check = schema_setup::check_schema_set(destination);
    // A filled set_sha256 is the sign that the set passed its check. Both optional messages stay
    // empty, so obtain_schema gives no notice after this return.
    if (check.set_sha256) return {destination, std::nullopt, *check.set_sha256, std::nullopt};

    // A set that is present but fails its check is replaced without trying a download, even with a
    // network; when the installation throws, nothing else is tried.
    ObtainedSchema obtained;
    obtained.path = schema_setup::install_bundled_schema(destination, bundled_folder);
    obtained.set_sha256 = installed_set_sha256(obtained.path, bundled_folder);
    obtained.replaced_cache = "Schemat w folderze " + platform::quoted(platform::utf8_of(destination.parent_path())) +
                              " nie zgadza się z manifestem (" + check.failure +
                              "); użyto wbudowanego oficjalnego schematu MF w wersji " +
                              std::string(schema_setup::BUNDLED_SCHEMA_VERSION) + ", odśwież go opcją --download-xsd.";
    return obtained;
}

RunSchema obtain_schema(const SchemaChoice& choice, const schema_setup::SchemaFetch& fetch,
                        const std::filesystem::path& bundled_folder, const SchemaNotices& notices) {
    // Calling an empty std::function throws std::bad_function_call, so a function that does
    // nothing takes the place of a progress notice left empty.
    const schema_setup::SchemaProgress progress = notices.progress ? notices.progress : [](const std::string&) {};
    switch (choice.kind) {
    case SchemaChoice::Kind::without_xsd:
        return {};
    case SchemaChoice::Kind::given_file:
        // The origin is present but default-made, which tells a given file from a run without XSD,
        // where it is absent. The hash stays empty.
        return {choice.given, {}, model::SchemaOrigin{}};
    case SchemaChoice::Kind::download_now: {
        if (choice.offline) throw schema_setup::SchemaSetupError("Bez sieci nie można pobrać schematu MF.");
        const auto path = schema_setup::download_official_schema(progress, schema_setup::default_schema_path(), fetch);
        return {path, installed_set_sha256(path, bundled_folder), installed_set_origin(path, bundled_folder)};
    }
    case SchemaChoice::Kind::default_set:
        break;
    }
    // Offline, the download is refused before any connection, and the shipped set takes its place.
    const schema_setup::SchemaFetch no_network = [](const std::string&) -> std::string {
        // It has to be a SchemaSetupError: download_or_bundled_schema catches that type alone
        // before it installs the shipped set.
        throw schema_setup::SchemaSetupError("Bez sieci: schematu nie pobierano.");
    };
    std::error_code error;
    // Asked before default_schema runs, since a download or an installation may put the file
    // there.
    const bool missing = !std::filesystem::exists(schema_setup::default_schema_path(), error);
    if (missing && !choice.offline && notices.missing_locally) notices.missing_locally();
    ObtainedSchema obtained = choice.offline ? default_schema({}, no_network, bundled_folder)
                                             : default_schema(progress, fetch, bundled_folder);
    // At most one of replaced_cache and download_failure is filled, as they come from different
    // branches of default_schema.
    if (obtained.replaced_cache && notices.cache_replaced) notices.cache_replaced(*obtained.replaced_cache);
    // Offline, the failure is only the refusal by no_network, so offline_bundled is called without
    // its text.
    if (obtained.download_failure) {
        if (choice.offline && notices.offline_bundled) notices.offline_bundled();
        if (!choice.offline && notices.download_failed) notices.download_failed(*obtained.download_failure);
    }
    return {obtained.path, obtained.set_sha256, installed_set_origin(obtained.path, bundled_folder)};
}

model::SchemaOrigin installed_set_origin(const std::filesystem::path& main_xsd, const std::filesystem::path& bundled_folder) {
    // Paths are compared as written, without resolving links, so the same file under another
    // spelling does not match here and goes on to check_schema_set.
    if (auto in_place = schema_setup::bundled_schema_in_place(bundled_folder); in_place && *in_place == main_xsd)
        return {model::SchemaOrigin::Kind::bundled, std::string(model::SCHEMA_VERSION), {}};
    const schema_setup::SchemaSetCheck check = schema_setup::check_schema_set(main_xsd);
    return {check.bundled ? model::SchemaOrigin::Kind::bundled : model::SchemaOrigin::Kind::downloaded, check.version,
            check.obtained_at};
}

std::string installed_set_sha256(const std::filesystem::path& main_xsd, const std::filesystem::path& bundled_folder) {
    if (auto in_place = schema_setup::bundled_schema_in_place(bundled_folder); in_place && *in_place == main_xsd) {
        return schema_setup::bundled_schema_set_sha256();
    }
    // A set that fails its check gives an empty hash here, not an error.
    return schema_setup::check_schema_set(main_xsd).set_sha256.value_or("");
}

}  // namespace veltrona::run
