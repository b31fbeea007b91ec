/*
 * Fetches one schema file over HTTPS and turns transport failures into finished messages for the
 * user. The address is normalised once, then a loop sends the request and either follows a
 * redirect, refuses the status or returns the body. Each redirect target goes through the same
 * address rules as the first address, so following one cannot lead to a host off the list.
 * Transport and status messages name the address first asked for, even when a later hop fails.
 */
#include "schema_setup/schema_fetch.h"

#include "model/constants.h"
#include "platform/url.h"
#include "schema_setup/schema.h"
#include "schema_setup/schema_address.h"

#include <chrono>

namespace veltrona::schema_setup {
namespace {

constexpr std::chrono::seconds kRequestTimeout{25};
constexpr const char* kUserAgent = "Veltrona-Schema/2.8";
constexpr const char* kAccept = "application/xml, text/xml, */*";
// Redirects followed for one file before the last one counts as not followed.
constexpr int kMaxRedirects = 10;

// Other 3xx codes, 304 among them, are not followed and end as plain HTTP errors.
bool is_followed_redirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string status_text(int status, const std::string& reason) {
    return "HTTP " + std::to_string(status) + ": " + reason;
}

std::string unfollowed_redirect_message(const std::string& url, int status, const std::string& reason) {
    return "Nie udalo sie pobrac XSD po bezpiecznym przekierowaniu HTTPS.\nAdres: " + url + "\n" +
           status_text(status, reason) + ".\nSprawdz polaczenie z serwerem MF i ponow weryfikacje.";
}

std::string failure_message(const std::string& url, const platform::HttpsError& failure) {
    using platform::HttpsFailure;
    switch (failure.kind()) {
    case HttpsFailure::http_status:
        // A redirect status can also arrive as a client failure; it then gets the same wording as
        // a redirect refused in the fetch loop.
        if (is_followed_redirect(failure.status)) return unfollowed_redirect_message(url, failure.status, failure.reason);
        return "Nie mozna pobrac XSD: " + url + "\n" + status_text(failure.status, failure.reason);
    case HttpsFailure::too_large:
        return "Plik XSD przekracza bezpieczny limit 8 MB.";
    case HttpsFailure::certificate:
        return "Nie mozna zweryfikowac certyfikatu HTTPS podczas pobierania XSD z:\n" + url +
               "\n\nProgram korzysta z zaufanych certyfikatow systemu Windows. Sprawdz, czy ten sam adres otwiera "
               "sie bez ostrzezenia w przegladarce Microsoft Edge.\nJesli Edge rowniez zglasza blad certyfikatu, "
               "trzeba naprawic zaufanie certyfikatu w systemie/sieci (np. certyfikat serwera proxy). Nie nalezy "
               "wylaczac weryfikacji SSL.\n\nSzczegoly techniczne: " +
               failure.what();
    default:
        return "Nie mozna pobrac XSD: " + url + "\n" + failure.kind_name() + ": " + failure.what();
    }
}

// The address a file finally came from must still be HTTPS on an allowed host.
void check_final_address(const std::string& final_address) {
    // The scheme is tested separately because safe_https would turn http into https rather than
    // refuse it.
    if (platform::split_url(final_address).scheme != "https") {
        throw SchemaSetupError("Serwer zwrocil plik przez niezabezpieczony adres: " + final_address +
                               ". Plik nie zostal przyjety.");
    }
    // Called for its exception alone; the returned address is not needed.
    safe_https(final_address);
}

}  // namespace

SchemaFetch https_schema_fetch(platform::HttpsConnection connection) {
    // The connection is moved into the function object, so it lives as long as that object and
    // serves each of its calls.
    return [connection = std::move(connection)](const std::string& address) {
        return fetch_https(address, connection);
    };
}

std::string redirect_target(const std::string& requested, const std::string& location) {
    std::string target = safe_https(platform::resolve_reference(requested, location));
    // An https address redirected to its own http form becomes itself again after normalising, and
    // asking once more would bring the same answer. A loop through several addresses is not seen
    // here and ends at the redirect limit.
    if (target == requested) {
        throw SchemaSetupError("Serwer przekierowuje adres HTTPS z powrotem na ten sam adres przez HTTP.\nAdres: " +
                               requested +
                               "\nNie pobrano XSD przez niezabezpieczone polaczenie. Sprawdz polaczenie z serwerem "
                               "MF i ponow weryfikacje. ");
    }
    return target;
}

std::string fetch_https(const std::string& address, const platform::HttpsConnection& connection) {
    const std::string url = safe_https(address);
    platform::HttpsRequest request;
    request.url = url;
    request.headers = {{"User-Agent", kUserAgent}, {"Accept", kAccept}};
    request.timeout = kRequestTimeout;
    request.max_body_bytes = model::MAX_XSD_BYTES;
    for (int redirects = 0;; ++redirects) {
        platform::HttpsResponse response;
        try {
            response = platform::https_get(request, connection);
        } catch (const platform::HttpsError& failure) {
            throw SchemaSetupError(failure_message(url, failure));
        }
        if (is_followed_redirect(response.status)) {
            // Counting from 0, ten redirects are followed and an eleventh is refused, so at most
            // 11 requests go out. A redirect without a Location is refused at once.
            if (!response.location || redirects == kMaxRedirects) {
                throw SchemaSetupError(unfollowed_redirect_message(url, response.status, response.reason));
            }
            // Resolved against the address just requested, so after several hops a relative
            // Location starts from the latest one.
            request.url = redirect_target(request.url, *response.location);
            continue;
        }
        // Statuses from 300 up that were not followed fail here; anything lower counts as success.
        if (response.status >= 300) {
            throw SchemaSetupError("Nie mozna pobrac XSD: " + url + "\n" + status_text(response.status, response.reason));
        }
        check_final_address(request.url);
        // A member is not moved implicitly on return, so the explicit move avoids copying the
        // whole body.
        return std::move(response.body);
    }
}

}  // namespace veltrona::schema_setup
