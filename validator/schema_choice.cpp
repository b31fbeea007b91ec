#include "validator/schema_choice.h"

namespace veltrona::validator {

ObtainedSchema download_or_bundled_schema(const core::SchemaProgress& progress, const core::SchemaFetch& fetch,
                                          const std::filesystem::path& bundled_folder) {
    const auto destination = core::default_schema_path();
    try {
        return {core::download_official_schema(progress, destination, fetch), std::nullopt};
    } catch (const core::SchemaSetupError& download_error) {
        try {
            return {core::install_bundled_schema(destination, bundled_folder), download_error.what()};
        } catch (const core::SchemaSetupError& bundle_error) {
            throw core::SchemaSetupError(std::string(download_error.what()) + "\n" + bundle_error.what());
        }
    }
}

}  // namespace veltrona::validator
