#include "run/schema_choice.h"

#include "platform/text.h"
#include "platform/utf8_path.h"
#include "schema_setup/schema_set.h"

#include <system_error>

namespace veltrona::run {

ObtainedSchema download_or_bundled_schema(const core::SchemaProgress& progress, const core::SchemaFetch& fetch,
                                          const std::filesystem::path& bundled_folder) {
    const auto destination = core::default_schema_path();
    ObtainedSchema obtained;
    try {
        obtained.path = core::download_official_schema(progress, destination, fetch);
    } catch (const core::SchemaSetupError& download_error) {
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
    std::error_code error;
    const fs::file_status status = fs::status(destination, error);
    // Not there, or not to be looked at (a folder of another user, a loop of links): the
    // download, then the shipped set, which serves from where it is when the folder refuses it.
    if (!fs::exists(status)) return download_or_bundled_schema(progress, fetch, bundled_folder);

    const core::SchemaSetCheck check = core::check_schema_set(destination);
    if (check.set_sha256) return {destination, std::nullopt, *check.set_sha256, std::nullopt};

    ObtainedSchema obtained;
    obtained.path = core::install_bundled_schema(destination, bundled_folder);
    obtained.set_sha256 = installed_set_sha256(obtained.path, bundled_folder);
    obtained.replaced_cache = "Schemat w folderze " + platform::quoted(platform::utf8_of(destination.parent_path())) +
                              " nie zgadza się z manifestem (" + check.failure +
                              "); użyto wbudowanego oficjalnego schematu MF w wersji " +
                              std::string(core::BUNDLED_SCHEMA_VERSION) + ", odśwież go opcją --download-xsd.";
    return obtained;
}

RunSchema obtain_schema(const SchemaChoice& choice, const core::SchemaFetch& fetch,
                        const std::filesystem::path& bundled_folder, const SchemaNotices& notices) {
    const core::SchemaProgress progress = notices.progress ? notices.progress : [](const std::string&) {};
    switch (choice.kind) {
    case SchemaChoice::Kind::without_xsd:
        return {};
    case SchemaChoice::Kind::given_file:
        return {choice.given, {}};
    case SchemaChoice::Kind::download_now: {
        const auto path = core::download_official_schema(progress, core::default_schema_path(), fetch);
        return {path, installed_set_sha256(path, bundled_folder)};
    }
    case SchemaChoice::Kind::default_set:
        break;
    }
    if (std::error_code error; !std::filesystem::exists(core::default_schema_path(), error) && notices.missing_locally)
        notices.missing_locally();
    ObtainedSchema obtained = default_schema(progress, fetch, bundled_folder);
    if (obtained.replaced_cache && notices.cache_replaced) notices.cache_replaced(*obtained.replaced_cache);
    if (obtained.download_failure && notices.download_failed) notices.download_failed(*obtained.download_failure);
    return {obtained.path, obtained.set_sha256};
}

std::string installed_set_sha256(const std::filesystem::path& main_xsd, const std::filesystem::path& bundled_folder) {
    if (auto in_place = core::bundled_schema_in_place(bundled_folder); in_place && *in_place == main_xsd) {
        return core::bundled_schema_set_sha256();
    }
    return core::check_schema_set(main_xsd).set_sha256.value_or("");
}

}  // namespace veltrona::run
