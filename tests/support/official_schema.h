#pragma once
// The Ministry's published schema set as the tests serve it: each file's official address
// (over HTTPS, as the download asks for it), its name in the bundled set and its SHA-256.

#include "support/https_server.h"

#include <filesystem>
#include <string>
#include <vector>

namespace veltrona::testing {

struct OfficialSchemaFile {
    std::string url;
    std::string name;
    std::string sha256;
};

// Main file first, then its imports and includes in the order the download takes them.
const std::vector<OfficialSchemaFile>& official_schema_files();

// "official/{name}" of the bundled set, byte for byte the Ministry's file.
std::filesystem::path official_schema_file(const std::string& name);

// Serves every file of the set at its official address.
void serve_official_schema(HttpsTestServer& server);

}  // namespace veltrona::testing
