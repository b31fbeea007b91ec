#include "pipeline/schema_bundle.h"

#include "pipeline/schema.h"
#include "pipeline/schema_address.h"
#include "pipeline/schema_download.h"
#include "pipeline/schema_set.h"
#include "platform/sha256_stream.h"
#include "platform/user_folders.h"
#include "platform/utf8_path.h"

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

namespace veltrona::core {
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

const BundledFile* file_for(const std::string& address) {
    for (const auto& file : kBundledFiles) {
        if (_safe_https(file.address) == address) return &file;
    }
    return nullptr;
}

std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in && !in.eof()) throw SchemaSetupError("Brak wbudowanego pliku schematu: " + platform::utf8_of(path));
    return bytes;
}

}  // namespace

std::filesystem::path bundled_schema_folder() { return platform::program_folder() / "schemas" / "jpk_kr_pd_1-1"; }

SchemaFetch bundled_schema_fetch(const std::filesystem::path& folder) {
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
    for (const auto& file : kBundledFiles) files.emplace(std::string(file.name), std::string(file.sha256_local));
    return schema_set_sha256(files);
}

std::filesystem::path install_bundled_schema(const std::filesystem::path& destination,
                                             const std::filesystem::path& folder) {
    try {
        return download_official_schema({}, destination, bundled_schema_fetch(folder));
    } catch (const SchemaFolderError&) {
        // A per-user folder that cannot take the set (a file in its place, no rights, a full
        // disk): the shipped copy serves from where it is, for this run.
        if (auto in_place = bundled_schema_in_place(folder)) return *in_place;
        throw;
    }
}

}  // namespace veltrona::core
