/*
 * Finds out whether a newer release is on offer by fetching a JSON manifest over HTTPS and
 * comparing its version with the running one. check_for_update joins the two halves:
 * download_manifest returns the raw body, and parse_update_manifest turns it into an UpdateInfo,
 * or into nothing when the offered version is not newer. A malformed field raises UpdateCheckError
 * instead of passing for "no update". The checksum is the exception: it is looked at only once the
 * version has proved newer.
 */
#include "updates/update_check.h"

#include "platform/text.h"
#include "platform/url.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace veltrona::updates {
namespace {

using nlohmann::json;

// These three limits count code points, not bytes, so the letter ż counts once although UTF-8
// stores it in two bytes.
constexpr std::size_t kMaxAddressLength = 2048;
constexpr std::size_t kMaxNotesLength = 3500;
constexpr std::size_t kMaxDateLength = 30;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The text of a manifest field, or nothing when it is missing or not a text.
std::optional<std::string> text_field(const json& manifest, const char* key) {
    // A field of the wrong type is treated like a missing one, so callers have a single case to
    // refuse.
    auto it = manifest.find(key);
    if (it == manifest.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::string version_text_or_refuse(const std::optional<std::string>& value) {
    if (!value) throw UpdateCheckError("Serwer podał nieprawidłowy numer wersji.");
    return *value;
}

std::string release_notes(const json& manifest) {
    auto it = manifest.find("releaseNotes");
    if (it == manifest.end()) return {};
    std::string notes;
    if (it->is_array()) {
        for (const auto& item : *it) {
            if (!item.is_string()) throw UpdateCheckError("Nieprawidłowy opis zmian w aktualizacji.");
            // The line break goes in front of later items only: ["A", "B"] becomes "• A", a
            // newline and "• B".
            if (!notes.empty()) notes += '\n';
            notes += "• " + item.get<std::string>();
        }
    } else if (it->is_string()) {
        notes = it->get<std::string>();
    } else {
        throw UpdateCheckError("Nieprawidłowy opis zmian w aktualizacji.");
    }
    // The limit applies to the joined text, so the bullets and line breaks added above count
    // towards it.
    if (platform::code_point_count(notes) > kMaxNotesLength) {
        throw UpdateCheckError("Nieprawidłowy opis zmian w aktualizacji.");
    }
    return notes;
}

std::string published_at(const json& manifest) {
    auto it = manifest.find("publishedAt");
    if (it == manifest.end()) return {};
    // A missing date is accepted as empty, but a present one must be a short text. Its format is
    // not checked, so it is fit for display and not for date arithmetic.
    if (!it->is_string() || platform::code_point_count(it->get_ref<const std::string&>()) > kMaxDateLength) {
        throw UpdateCheckError("Nieprawidłowa data aktualizacji.");
    }
    return it->get<std::string>();
}

bool is_sha256_form(const std::string& text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

std::string lower_ascii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::string user_agent() { return "MIRVANO-JPK-KR-PD/" + std::string(model::APP_VERSION); }

// Reads two to four dot-separated numbers and leaves absent groups at 0, so 1.2 and 1.2.0 give
// equal arrays. Callers can compare the arrays directly.
std::array<std::uint32_t, 4> version_parts(std::string_view text) {
    std::array<std::uint32_t, 4> parts{};
    std::size_t count = 0;
    std::size_t start = 0;
    // Remembered instead of thrown at once, so that a malformed group later in the text takes
    // precedence: 9999999.x is reported as invalid, not as too large.
    bool too_large = false;
    while (true) {
        std::size_t dot = text.find('.', start);
        std::string_view group = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // An empty group catches "1..2", a trailing dot and empty text; count == 4 refuses a fifth
        // group before it could be written past the array.
        if (group.empty() || !std::all_of(group.begin(), group.end(), is_ascii_digit) || count == 4) {
            throw UpdateCheckError("Serwer podał nieprawidłowy numer wersji.");
        }
        // Leading zeros must not count towards the length: 007 becomes 7. For 000 the search finds
        // nothing, min() cuts its result to 3, and the emptied group yields 0.
        group.remove_prefix(std::min(group.find_first_not_of('0'), group.size()));
        // Six digits give at most 999999, so the sum below cannot overflow 32 bits.
        if (group.size() > 6) {
            too_large = true;
        } else {
            std::uint32_t value = 0;
            for (char c : group) value = value * 10 + static_cast<std::uint32_t>(c - '0');
            too_large = too_large || value > 999999;
            parts[count] = value;
        }
        ++count;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (count < 2) throw UpdateCheckError("Serwer podał nieprawidłowy numer wersji.");
    if (too_large) throw UpdateCheckError("Serwer podał zbyt duży numer wersji.");
    return parts;
}

std::string https_url(const std::optional<std::string>& value, std::string_view field) {
    const std::string name(field);
    if (!value || value->empty() || platform::code_point_count(*value) > kMaxAddressLength) {
        throw UpdateCheckError("Brakuje poprawnego adresu " + name + ".");
    }
    // Refuses spaces, control characters and DEL. The unsigned parameter matters: as negative
    // signed values, bytes of non-ASCII letters would also fall below 33.
    if (std::any_of(value->begin(), value->end(), [](unsigned char c) { return c < 33 || c == 127; })) {
        throw UpdateCheckError("Nieprawidłowy adres " + name + ".");
    }
    const platform::UrlParts parts = platform::split_url(*value);
    std::optional<platform::Authority> authority;
    if (parts.authority) {
        authority = platform::split_authority(*parts.authority);
        if (!authority) throw UpdateCheckError("Nieprawidłowy adres " + name + ".");
    }
    const platform::PortNumber port = platform::parse_port(authority ? authority->port : std::nullopt);
    if (!port.ok) throw UpdateCheckError("Nieprawidłowy adres " + name + ".");
    if (parts.scheme != "https" || !authority || authority->host.empty() || authority->userinfo || parts.fragment ||
        port.value == 0) {
        throw UpdateCheckError("Adres " + name + " musi używać HTTPS.");
    }
    return *value;
}

std::optional<UpdateInfo> parse_update_manifest(std::string_view raw, std::string_view current_version) {
    // The download already has this cap, but the parser also accepts text from other callers.
    if (raw.size() > MAX_RESPONSE_BYTES) {
        throw UpdateCheckError("Informacja o aktualizacjach ma nieprawidłowy rozmiar.");
    }
    if (raw.starts_with(kByteOrderMark)) raw.remove_prefix(kByteOrderMark.size());
    // The JSON reader would skip a second mark, which is no JSON text.
    json manifest = raw.starts_with(kByteOrderMark) ? json(json::value_t::discarded)
                                                    : json::parse(raw.begin(), raw.end(), nullptr, false);
    if (manifest.is_discarded()) throw UpdateCheckError("Serwer nie zwrócił poprawnego pliku JSON.");
    // A missing or non-text productCode yields no value, which differs from the expected product
    // and is refused here too.
    if (!manifest.is_object() || text_field(manifest, "productCode") != EXPECTED_PRODUCT) {
        throw UpdateCheckError("Dane aktualizacji dotyczą innego produktu.");
    }

    const std::string latest = version_text_or_refuse(text_field(manifest, "version"));
    const auto latest_parts = version_parts(latest);
    const auto current_parts = version_parts(current_version);
    // The address, notes and date are checked before the versions are compared, so a faulty
    // manifest is reported even when the program is up to date.
    const std::optional<std::string> download_url = text_field(manifest, "downloadUrl");
    https_url(download_url, "pobierania");
    std::string notes = release_notes(manifest);
    std::string date = published_at(manifest);
    // Arrays compare from the first number on, so 1.10 is newer than 1.9.5 because 10 exceeds 9,
    // which a comparison of the texts would get wrong.
    if (latest_parts <= current_parts) return std::nullopt;

    const std::optional<std::string> sha256 = text_field(manifest, "sha256");
    if (!sha256 || !is_sha256_form(*sha256)) {
        throw UpdateCheckError("Brak prawidłowej sumy SHA-256 pliku ZIP w manifeście.");
    }
    // Notes made only of whitespace trim to nothing and get the default text, just as missing
    // notes do.
    std::string trimmed_notes(platform::trim(notes));
    return UpdateInfo{
        .current_version = std::string(current_version),
        .latest_version = latest,
        .download_url = *download_url,
        .release_notes = trimmed_notes.empty() ? "Brak opisu zmian." : trimmed_notes,
        .published_at = std::move(date),
        .sha256 = lower_ascii(*sha256),
    };
}

std::string download_manifest(std::string_view address, const platform::HttpsConnection& connection) {
    platform::HttpsRequest request;
    request.url = https_url(std::string(address), "manifestu aktualizacji");
    request.headers = {{"Accept", "application/json"}, {"User-Agent", user_agent()}, {"Cache-Control", "no-cache"}};
    request.timeout = UPDATE_TIMEOUT_SECONDS;
    request.max_body_bytes = MAX_RESPONSE_BYTES;
    platform::HttpsResponse response;
    try {
        response = platform::https_get(request, connection);
    } catch (const platform::HttpsError& failure) {
        switch (failure.kind()) {
        case platform::HttpsFailure::http_status:
            throw UpdateCheckError("Nie udało się sprawdzić aktualizacji (HTTP " + std::to_string(failure.status) + ").");
        case platform::HttpsFailure::too_large:
            throw UpdateCheckError("Plik aktualizacji jest zbyt duży.");
        case platform::HttpsFailure::protocol:
            // Rethrows the original HttpsError, so a malformed response reaches the caller with
            // its own type.
            throw;
        default:
            throw UpdateCheckError("Nie można połączyć się z serwerem aktualizacji przez HTTPS.");
        }
    }
    // Redirects are refused: the manifest must come from the address asked for.
    if (response.status >= 300) {
        throw UpdateCheckError("Nie udało się sprawdzić aktualizacji (HTTP " + std::to_string(response.status) + ").");
    }
    // A member of a local object is not moved implicitly on return; without the move the whole
    // body would be copied.
    return std::move(response.body);
}

std::optional<UpdateInfo> check_for_update(std::string_view current_version, std::string_view feed_url,
                                           const platform::HttpsConnection& connection) {
    // The downloaded text is a temporary that lives until this full expression ends, so the view
    // handed to the parser stays valid throughout the call.
    return parse_update_manifest(download_manifest(feed_url, connection), current_version);
}

}  // namespace veltrona::updates
