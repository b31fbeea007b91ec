#pragma once
// The update manifest: reading and checking it, comparing versions, and fetching it
// from the maker's update server.

#include "model/constants.h"
#include "platform/https_client.h"
#include "updates/update_settings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace veltrona::updates {

// Any failure of the update subsystem; the text is the finished Polish message.
class UpdateCheckError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An offered update, as the update dialog shows it and the package download needs it.
struct UpdateInfo {
    std::string current_version;  // the version the check compared against
    std::string latest_version;   // "version" as the manifest writes it
    std::string download_url;     // "downloadUrl" as the manifest writes it
    std::string release_notes;    // trimmed; "Brak opisu zmian." when empty
    std::string published_at;     // "publishedAt", or empty
    std::string sha256;           // lower case
};

// The four numbers of a version "2.9.2" (padded with zeros). Throws UpdateCheckError.
std::array<std::uint32_t, 4> version_parts(std::string_view text);

// Returns `value` unchanged when it is an acceptable HTTPS address; `field` names it in the
// messages ("pobierania", "manifestu aktualizacji"). An empty optional stands for a value
// that is not a text. Throws UpdateCheckError.
std::string https_url(const std::optional<std::string>& value, std::string_view field);

// The update that the manifest offers when its version is newer than `current_version`,
// nothing when it is not. Throws UpdateCheckError.
std::optional<UpdateInfo> parse_update_manifest(std::string_view raw,
                                                std::string_view current_version = model::APP_VERSION);

// The manifest's bytes, fetched without following redirects. Throws UpdateCheckError;
// malformed responses pass on as platform::HttpsError.
std::string download_manifest(std::string_view address, const platform::HttpsConnection& connection = {});

// parse_update_manifest over _download_manifest. The program passes the defaults; tests
// pass a connection to their loopback server.
std::optional<UpdateInfo> check_for_update(std::string_view current_version = model::APP_VERSION,
                                           std::string_view feed_url = UPDATE_FEED_URL,
                                           const platform::HttpsConnection& connection = {});

// "MIRVANO-JPK-KR-PD/3.0.2": the User-Agent of every update request.
std::string user_agent();

}  // namespace veltrona::updates
