/*
 * Decides whether a folder of schema files may be used, by holding it against the manifest.json
 * beside the main file. The manifest is read through the same capped hashing routine as the schema
 * files, its entries go into a map from place to expected hash, and each named file is then hashed
 * and compared. The first fault ends the check with a Polish message naming the file. Once the
 * files match, the sorted map is hashed into one name for the set.
 */
#include "schema_setup/schema_set.h"

#include "model/constants.h"
#include "model/result.h"
#include "platform/sha256_stream.h"
#include "platform/unique_fd.h"
#include "platform/utf8_path.h"

#include <algorithm>
#include <vector>

namespace veltrona::schema_setup {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t MAX_MANIFEST_BYTES = 1 << 20;

// When `sha256` is empty, `failure` holds the end of a sentence, and the caller puts the file's
// name in front of it.
struct FileHash {
    std::optional<std::string> sha256;
    std::string failure;
};

// The hash of a regular file that is no link, read through one descriptor opened without
// waiting for a writer; the bytes read are capped at `limit`.
FileHash hash_of_regular_file(const fs::path& path, std::uint64_t limit, std::string* bytes = nullptr) {
    std::error_code error;
    // symlink_status does not follow links, so a link to a regular file is refused as well.
    if (fs::symlink_status(path, error).type() != fs::file_type::regular) {
        return {std::nullopt, error ? "nie można go odczytać" : "nie jest zwykłym plikiem"};
    }
    bool regular = false;
    // The kind is asked again for what was opened, because the entry may have been replaced since
    // the status call.
    platform::UniqueFd file = platform::open_for_reading_at_once(path, error, regular);
    if (error) return {std::nullopt, "nie można go odczytać"};
    if (!regular) return {std::nullopt, "nie jest zwykłym plikiem"};
    platform::Sha256 hash;
    std::vector<char> block(1 << 16);
    std::uint64_t total = 0;
    while (std::size_t got = platform::read_some(file, block.data(), block.size(), error)) {
        total += got;
        // Tested before the append, so `bytes` never outgrows `limit`; a file of exactly `limit`
        // bytes passes.
        if (total > limit) return {std::nullopt, "jest zbyt duży"};
        hash.update(std::string_view(block.data(), got));
        if (bytes != nullptr) bytes->append(block.data(), got);
    }
    // A count of 0 ends the loop both at the end of the file and on a read error, so the two are
    // told apart here.
    if (error) return {std::nullopt, "nie można go odczytać"};
    return {hash.hex_digest(), {}};
}

bool is_lower_hex_sha256(const std::string& text) {
    return text.size() == 64 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A place inside the set: relative, without "..", ".", empty parts or a drive.
bool is_place_in_set(const std::string& place) {
    if (place.empty() || place.front() == '/' || place.find('\\') != std::string::npos ||
        place.find(':') != std::string::npos)
        return false;
    std::size_t start = 0;
    // The bound is inclusive so that a trailing slash is caught: for "deps/" the second round
    // starts at 5, the size, and finds an empty part.
    while (start <= place.size()) {
        const std::size_t end = std::min(place.find('/', start), place.size());
        const std::string part = place.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

SchemaSetCheck failed(std::string why) { return {std::nullopt, std::move(why)}; }

}  // namespace

std::string schema_set_sha256(const std::map<std::string, std::string>& files) {
    platform::Sha256 hash;
    for (const auto& [place, sha256] : files) hash.update(place + "  " + sha256 + "\n");
    return hash.hex_digest();
}

SchemaSetCheck check_schema_set(const fs::path& main_xsd) {
    const fs::path folder = main_xsd.parent_path();
    std::string manifest_text;
    const FileHash manifest_file = hash_of_regular_file(folder / "manifest.json", MAX_MANIFEST_BYTES, &manifest_text);
    if (!manifest_file.sha256) return failed("manifest.json " + manifest_file.failure);
    // With exceptions off, malformed JSON comes back as a discarded value.
    const model::Json manifest = model::Json::parse(manifest_text, nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object() || !manifest.contains("files") ||
        !manifest["files"].is_array() || manifest["files"].empty() || manifest["files"].size() > model::MAX_SCHEMA_FILES) {
        return failed("manifest.json nie opisuje plików schematu");
    }
    std::map<std::string, std::string> recorded;
    for (const model::Json& entry : manifest["files"]) {
        if (!entry.is_object() || !entry.contains("path") || !entry["path"].is_string() ||
            !entry.contains("sha256_local_copy") || !entry["sha256_local_copy"].is_string()) {
            return failed("manifest.json nie opisuje plików schematu");
        }
        const std::string place = entry["path"].get<std::string>();
        const std::string sha256 = entry["sha256_local_copy"].get<std::string>();
        // emplace reports a place listed twice, which fails the manifest even if both hashes
        // agree.
        if (!is_place_in_set(place) || !is_lower_hex_sha256(sha256) || !recorded.emplace(place, sha256).second) {
            return failed("manifest.json nie opisuje plików schematu");
        }
    }
    const std::string main_place = platform::utf8_of(main_xsd.filename());
    // Without this, a manifest that leaves out the main file would pass with that file never
    // hashed.
    if (!recorded.contains(main_place)) return failed("manifest.json nie wymienia pliku " + main_place);
    for (const auto& [place, sha256] : recorded) {
        const FileHash file = hash_of_regular_file(folder / platform::path_of_utf8(place), model::MAX_XSD_BYTES);
        if (!file.sha256) return failed("plik " + place + " " + file.failure);
        if (*file.sha256 != sha256) return failed("plik " + place + " ma inną sumę SHA-256 niż w manifeście");
    }
    SchemaSetCheck usable{schema_set_sha256(recorded), {}};
    // A missing key or a value that is no string reads as empty and does not fail the check.
    auto text_of = [&manifest](const char* key) {
        return manifest.contains(key) && manifest[key].is_string() ? manifest[key].get<std::string>() : std::string();
    };
    usable.version = text_of("version");
    usable.obtained_at = text_of("downloaded_at_utc");
    usable.bundled = text_of("origin") == "bundled";
    return usable;
}

}  // namespace veltrona::schema_setup
