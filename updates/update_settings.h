#pragma once
// Fixed settings of the update check and the package download.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace veltrona::updates {

// The one place that names the maker's update server.
inline constexpr std::string_view UPDATE_FEED_URL = "https://aktualizacje.veltrona.pl/updates/veltrona.json";
inline constexpr std::string_view EXPECTED_PRODUCT = "NX-VLT-01";
inline constexpr std::chrono::seconds UPDATE_TIMEOUT_SECONDS{5};
inline constexpr std::chrono::seconds DOWNLOAD_TIMEOUT_SECONDS{60};
inline constexpr std::size_t MAX_RESPONSE_BYTES = 65536;
inline constexpr std::uint64_t MAX_DOWNLOAD_BYTES = 536870912;

}  // namespace veltrona::updates
