/*
 * Turns a schema path into a compiled schema, or into a SchemaSetupError carrying a finished
 * Polish message. compile_schema checks the path on disk, then chooses: the official set gets a
 * deferred compilation, any other file is compiled at once. Both ways lead to compile_parsed,
 * which parses, refuses a DTD and compiles, in that order.
 */
#include "schema_setup/schema.h"

#include "platform/user_folders.h"
#include "platform/utf8_path.h"
#include "platform/xml_input.h"
#include "schema_setup/schema_bundle.h"

#include <string>

namespace veltrona::schema_setup {
namespace {

const char* kCompileFailure = "Nie mozna skompilowac wybranego XSD (sprawdz jego pliki importowane).";

// Puts a line break only between messages: "a" and "b" give "a\nb". An empty list gives empty
// text, so compile_parsed then takes parsed.failure instead.
std::string joined_messages(const std::vector<platform::XmlError>& errors) {
    std::string text;
    for (const auto& error : errors) {
        if (!text.empty()) text += '\n';
        text += error.message;
    }
    return text;
}

// Parses and compiles the schema at `path`; throws SchemaSetupError with the reason.
platform::CompiledSchema compile_parsed(const std::filesystem::path& path) {
    auto parsed = platform::parse_xml_file(path);
    if (!parsed.document) {
        std::string detail = parsed.errors.empty() ? parsed.failure : joined_messages(parsed.errors);
        throw SchemaSetupError(std::string(kCompileFailure) + "\n" + detail);
    }
    if (platform::has_dtd(parsed.document.get())) {
        throw SchemaSetupError("Nie wolno ladowac schematu zawierajacego DTD.");
    }
    // Rethrown as SchemaSetupError so that callers meet one type for parsing and compiling
    // failures alike.
    try {
        return platform::CompiledSchema::compile(*parsed.document);
    } catch (const std::runtime_error& failure) {
        throw SchemaSetupError(std::string(kCompileFailure) + "\n" + failure.what());
    }
}

}  // namespace

std::filesystem::path default_schema_path() {
    const std::filesystem::path base =
        platform::environment_folder("LOCALAPPDATA").value_or(platform::home_folder() / ".cache");
    return base / "Veltrona_Dane" / "xsd_v1-1" / "main.xsd";
}

platform::CompiledSchema compile_schema(const std::filesystem::path& path) {
    // With an error code these lookups return false instead of throwing, so a path that cannot be
    // examined is reported as missing.
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        throw SchemaSetupError("Brak pliku XSD: " + platform::utf8_of(path));
    }
    if (!std::filesystem::is_regular_file(path, error)) {
        throw SchemaSetupError("Nie mozna odczytac pliku XSD: " + platform::not_a_regular_file_text(path));
    }
    // The official set compiles: it is the set the program was built and tested with. libxml2
    // compiles it only for a document the program's own validator of that set rejects.
    if (is_official_schema_set(path)) {
        // The path is captured by value because the lambda can run after this call has returned; a
        // compilation error then surfaces at that first use, not here.
        platform::CompiledSchema schema =
            platform::CompiledSchema::compile_on_first_use([path] { return compile_parsed(path); });
        schema.mark_official_set(true);
        return schema;
    }
    platform::CompiledSchema schema = compile_parsed(path);
    schema.mark_official_set(false);
    return schema;
}

}  // namespace veltrona::schema_setup
