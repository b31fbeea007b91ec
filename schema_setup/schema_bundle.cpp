/*
 * Serves the schema set from files shipped with the program and tells whether a set on disk is
 * that same set. A compiled-in table of names, addresses and hashes drives it: the fetch function
 * maps an address to a row and checks the file's bytes, and installation hands that function to
 * the ordinary download code in place of the network. If the cache folder cannot take the set, the
 * separately hashed local copies are used where they lie. Recognising a set answers errors with a
 * plain no, whereas fetching and installing throw.
 */
#include "schema_setup/schema_bundle.h"

#include "model/result.h"
#include "platform/sha256_stream.h"
#include "platform/shipped_files.h"
#include "platform/utf8_path.h"
#include "schema_setup/schema.h"
#include "schema_setup/schema_address.h"
#include "schema_setup/schema_download.h"
#include "schema_setup/schema_set.h"

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>

namespace veltrona::schema_setup {
namespace {

struct BundledFile {
    std::string_view name;
    std::string_view address;  // as the official files refer to it
    std::string_view sha256;   // of the Ministry's bytes
    std::string_view sha256_local;  // of the copy in "local/", which compiles offline
};

// Checked against the shipped files when the program is built.
constexpr BundledFile kBundledFiles[] = {
#include "bundled_schema_files.inc"
};

// The argument must already be normalised: the table's addresses pass through safe_https here
// before the comparison, the argument does not. The result points into static data and needs no
// release.
const BundledFile* file_for(const std::string& address) {
    for (const auto& file : kBundledFiles) {
        if (safe_https(file.address) == address) return &file;
    }
    return nullptr;
}

std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A failed open sets failbit without eofbit, which is what this detects; an empty file opens
    // normally and gives an empty string.
    if (!in && !in.eof()) throw SchemaSetupError("Brak wbudowanego pliku schematu: " + platform::utf8_of(path));
    return bytes;
}

}  // namespace

std::filesystem::path bundled_schema_folder() { return platform::shipped_path(std::filesystem::path("schemas") / "jpk_kr_pd_1-1"); }

SchemaFetch bundled_schema_fetch(const std::filesystem::path& folder) {
    // The folder is captured by value, because the returned function may be called after the
    // argument has gone.
    return [folder](const std::string& address) {
        const BundledFile* file = file_for(address);
        if (file == nullptr) throw SchemaSetupError("Wbudowany schemat nie zawiera pliku: " + address);
        const auto path = folder / "official" / platform::path_of_utf8(file->name);
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) {
            throw SchemaSetupError("Brak wbudowanego pliku schematu: " + platform::utf8_of(path));
        }
        std::string bytes = file_bytes(path);
        if (platform::sha256_hex(bytes) != file->sha256) {
            throw SchemaSetupError("Wbudowany plik schematu zostal zmieniony (SHA-256 niezgodne): " +
                                   platform::utf8_of(path));
        }
        return bytes;
    };
}

std::optional<std::filesystem::path> bundled_schema_in_place(const std::filesystem::path& folder) {
    for (const auto& file : kBundledFiles) {
        const auto path = folder / "local" / platform::path_of_utf8(file.name);
        std::error_code error;
        // The error_code overload does not throw, so a place that cannot be examined counts as
        // having no file.
        if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
        try {
            if (platform::sha256_hex(file_bytes(path)) != file.sha256_local) return std::nullopt;
        } catch (const SchemaSetupError&) {
            return std::nullopt;
        }
    }
    // The main file comes first in the table.
    return folder / "local" / platform::path_of_utf8(kBundledFiles[0].name);
}

std::string bundled_schema_set_sha256() {
    std::map<std::string, std::string> files;
    // Works from the table alone and reads no file; the map orders the entries by name whatever
    // the order of the table.
    for (const auto& file : kBundledFiles) files.emplace(std::string(file.name), std::string(file.sha256_local));
    return schema_set_sha256(files);
}

namespace {

bool _has_sha256(const std::filesystem::path& path, std::string_view sha256) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    try {
        return platform::sha256_hex(file_bytes(path)) == sha256;
    } catch (const SchemaSetupError&) {
        return false;
    }
}

bool _is_shipped_layout(const std::filesystem::path& main_xsd) {
    // The main file may have any name, since only its hash is compared; the others must carry
    // their table names beside it.
    if (!_has_sha256(main_xsd, kBundledFiles[0].sha256_local)) return false;
    for (const auto& file : std::span(kBundledFiles).subspan(1)) {
        if (!_has_sha256(main_xsd.parent_path() / platform::path_of_utf8(file.name), file.sha256_local)) return false;
    }
    return true;
}

// The originals a checked manifest records, main file first, against the Ministry's hashes.
bool _is_installed_official_set(const std::filesystem::path& main_xsd) {
    // Without a set hash from this check, the manifest's entries are not looked at.
    if (!check_schema_set(main_xsd).set_sha256) return false;
    std::string text;
    try {
        text = file_bytes(main_xsd.parent_path() / "manifest.json");
    } catch (const SchemaSetupError&) {
        return false;
    }
    // With exceptions switched off, malformed text gives a discarded value, tested below, instead
    // of throwing.
    const model::Json manifest = model::Json::parse(text, nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object() || !manifest.contains("files") || !manifest["files"].is_array()) {
        return false;
    }
    // Multisets ignore order but count repeats: a hash recorded twice does not match one listed
    // once.
    std::multiset<std::string> recorded, official;
    std::string main_original;
    const std::string main_place = platform::utf8_of(main_xsd.filename());
    for (const model::Json& entry : manifest["files"]) {
        if (!entry.is_object() || !entry.contains("sha256_original") || !entry["sha256_original"].is_string()) return false;
        recorded.insert(entry["sha256_original"].get<std::string>());
        if (entry.value("path", std::string()) == main_place) main_original = entry["sha256_original"].get<std::string>();
    }
    for (const auto& file : kBundledFiles) official.emplace(file.sha256);
    // Equal multisets would also accept a set whose main file had changed places with a
    // dependency, so the main file's own hash is compared too.
    return recorded == official && main_original == kBundledFiles[0].sha256;
}

}  // namespace

bool is_official_schema_set(const std::filesystem::path& main_xsd) {
    try {
        return _is_shipped_layout(main_xsd) || _is_installed_official_set(main_xsd);
    } catch (const std::exception&) {
        return false;  // a set that cannot be read whole is not known to be the official one
    }
}

std::filesystem::path install_bundled_schema(const std::filesystem::path& destination,
                                             const std::filesystem::path& folder) {
    try {
        return download_official_schema({}, destination, bundled_schema_fetch(folder), "bundled");
    } catch (const SchemaFolderError&) {
        // A per-user folder that cannot take the set (a file in its place, no rights, a full
        // disk): the shipped copy serves from where it is, for this run.
        if (auto in_place = bundled_schema_in_place(folder)) return *in_place;
        throw;
    }
}

}  // namespace veltrona::schema_setup
