// The file side of the schema download on arbitrary fetched bytes: the input, split at lines
// "#--#", gives the responses of the successive fetches; a fetch past the last part fails
// the way a lost connection does. Everything is written into a scratch folder.
#include "fuzz_support.h"
#include "schema_setup/schema_download.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

using namespace veltrona;

constexpr std::string_view kResponseSeparator = "\n#--#\n";

std::vector<std::string> entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Whatever happened, no staging folder is left beside the cache folder. A failed download
// leaves the (new, empty) cache folder empty; a successful one installs a set that compiles.
void check_cache(const std::filesystem::path& destination, bool installed) {
    const auto cache = destination.parent_path();
    if (entries(cache.parent_path()) != std::vector<std::string>{cache.filename()}) {
        fuzz::fail("something left beside the cache folder");
    }
    if (!installed) {
        if (!std::filesystem::is_empty(cache)) fuzz::fail("a failed download changed the cache folder");
        return;
    }
    if (!std::filesystem::is_regular_file(cache / "manifest.json")) fuzz::fail("installed set without manifest.json");
    schema_setup::compile_schema(destination);  // SchemaSetupError here escapes: the set was checked before installing
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto responses = fuzz::split(fuzz::input_text(data, size), kResponseSeparator);
    std::size_t fetches = 0;
    const schema_setup::SchemaFetch fetch = [&](const std::string&) -> std::string {
        if (fetches == responses.size()) throw std::runtime_error("connection lost");
        return std::string(responses[fetches++]);
    };
    fuzz::ScratchFolder scratch;
    const auto destination = scratch.path() / "Veltrona_Dane" / "xsd_v1-1" / "main.xsd";
    bool installed = false;
    try {
        schema_setup::download_official_schema({}, destination, fetch);
        installed = true;
    } catch (const schema_setup::SchemaSetupError&) {
    }
    check_cache(destination, installed);
    return 0;
}
