#pragma once
// Saving the update package: downloaded over HTTPS, checked against the manifest's
// SHA-256 and recognised as a ZIP archive before it takes the chosen name. Never opened,
// extracted or run.

#include "platform/https_client.h"
#include "updates/update_check.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace veltrona::updates {

// Bytes received so far, and the total the server announced (absent without a usable
// "Content-Length"). Called on the downloading thread after every block written.
using DownloadProgress = std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)>;

// Downloads update.download_url into a ".walidator-update-{random}.part" file beside
// `destination`, then renames it onto `destination`. Returns `destination`. Throws
// UpdateCheckError; malformed responses pass on as platform::HttpsError. Whatever fails,
// the temporary file is gone and `destination` is as it was. ".part" files that killed
// downloads left in that folder are removed first (platform/leftovers.h).
std::filesystem::path download_update_zip(const UpdateInfo& update, const std::filesystem::path& destination,
                                          const DownloadProgress& progress = {},
                                          const platform::HttpsConnection& connection = {});

}  // namespace veltrona::updates
