// Arbitrary bytes as the update server's manifest, compared against this program's version.
#include "fuzz_support.h"
#include "updates/update_check.h"

#include <algorithm>

namespace {

using namespace veltrona;

bool is_lower_hex_digest(const std::string& text) {
    return text.size() == 64 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// What an offered update promises: a newer version, an address the download accepts,
// a lower-case SHA-256 and notes that are never empty.
void check_offer(const updates::UpdateInfo& offer) {
    if (updates::version_parts(offer.latest_version) <= updates::version_parts(offer.current_version)) {
        fuzz::fail("an update offered that is not newer: " + offer.latest_version);
    }
    updates::https_url(offer.download_url, "pobierania");  // throws when the address is not acceptable
    if (!is_lower_hex_digest(offer.sha256)) fuzz::fail("an offered update's SHA-256 is not 64 lower-case digits");
    if (offer.release_notes.empty()) fuzz::fail("an offered update without notes text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<updates::UpdateInfo> offer;
    try {
        offer = updates::parse_update_manifest(fuzz::input_text(data, size));
    } catch (const updates::UpdateCheckError&) {
        return 0;
    }
    // Outside the try: a refusal of what was accepted must reach the fuzzer.
    if (offer) check_offer(*offer);
    return 0;
}
