/*
 * Filters and normalises the addresses that schema files are fetched from. One check splits an
 * address, refuses it by throwing, or rebuilds it over HTTPS. A local file name is a hash of the
 * exact text passed in, so an address has to be normalised before it is named, or one file could
 * end up under two names.
 */
#include "schema_setup/schema_address.h"

#include "model/constants.h"
#include "platform/sha256_stream.h"
#include "platform/url.h"
#include "schema_setup/schema.h"

#include <algorithm>
#include <cctype>

namespace veltrona::schema_setup {
namespace {

std::string lower_ascii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool is_allowed_host(const std::string& host) {
    return std::find(model::ALLOWED_SCHEMA_HOSTS.begin(), model::ALLOWED_SCHEMA_HOSTS.end(), host) != model::ALLOWED_SCHEMA_HOSTS.end();
}

}  // namespace

std::string safe_https(std::string_view address) {
    const std::string written(address);
    platform::UrlParts parts = platform::split_url(address);
    std::optional<platform::Authority> authority;
    if (parts.authority) authority = platform::split_authority(*parts.authority);
    if ((parts.scheme != "http" && parts.scheme != "https") || !authority || authority->host.empty()) {
        throw SchemaSetupError("Niedozwolony adres zaleznosci XSD: " + written);
    }
    // The list is searched with the lower-case host, so an entry must itself be lower case to
    // match.
    const std::string host = lower_ascii(authority->host);
    if (!is_allowed_host(host)) {
        throw SchemaSetupError("Zewnetrzny serwer XSD nie znajduje sie na liscie zaufanych: " + host);
    }
    const platform::PortNumber port = platform::parse_port(authority->port);
    if (authority->userinfo || !port.ok || (port.value && *port.value != 80 && *port.value != 443)) {
        throw SchemaSetupError("Niestandardowy adres lub port zaleznosci XSD: " + written);
    }
    parts.fragment.reset();
    if (parts.scheme != "https") {
        parts.scheme = "https";
        // Port 80 would be wrong for HTTPS, so HOST:80 becomes host; an http address that names
        // port 443 keeps its authority as written.
        if (!port.value || *port.value == 80) parts.authority = host;
    }
    return platform::join_url(parts);
}

std::string local_file_name(const std::string& address) {
    return platform::sha256_hex(address).substr(0, 20) + ".xsd";
}

std::string host_part(const std::string& address) {
    return platform::split_url(address).authority.value_or("");
}

}  // namespace veltrona::schema_setup
