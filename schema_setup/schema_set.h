#pragma once
// The per-user schema set checked against its manifest before it is used, and the hash that
// names the whole set: SHA-256 of the lines "{path}  {sha256}\n" of its files, sorted by
// path (bytes of UTF-8), where path is the file's place in the set ("main.xsd",
// "deps/….xsd") and sha256 the lower-case hex hash of the file as the set holds it.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace veltrona::schema_setup {

struct SchemaSetCheck {
    // The hash of the whole set when every file the manifest names is a regular file with its
    // recorded SHA-256; nothing otherwise.
    std::optional<std::string> set_sha256;
    // Why the set cannot be used: the file at fault and what is wrong with it.
    std::string failure;
    // What the manifest says of a usable set: its version, when it was put in place (UTC,
    // ISO 8601) and whether it is the set shipped with the program; empty when not said.
    std::string version;
    std::string obtained_at;
    bool bundled = false;
};

// Checks the set of `main_xsd` ("{cache}/main.xsd" beside "manifest.json"). Never throws for
// what it finds on disk; a file that cannot be read, a link, a pipe or another kind of entry
// fails the check without being waited for.
SchemaSetCheck check_schema_set(const std::filesystem::path& main_xsd);

// The hash of a set whose files (place in the set -> SHA-256) are known.
std::string schema_set_sha256(const std::map<std::string, std::string>& files);

}  // namespace veltrona::schema_setup
