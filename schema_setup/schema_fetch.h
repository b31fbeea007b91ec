#pragma once
// Fetching one schema file over verified HTTPS, with the redirect policy of schema requests.

#include "platform/https_client.h"

#include <functional>
#include <string>

namespace veltrona::schema_setup {

// Obtains the bytes of one schema file from its (normalised) address.
using SchemaFetch = std::function<std::string(const std::string& address)>;

// The fetch function of the schema download: fetch_https over the given connection.
// The program passes a default-constructed connection (system trust store, real hosts).
SchemaFetch https_schema_fetch(platform::HttpsConnection connection = {});

// Fetches one schema file: address rules, GET with the schema headers and a 25-second
// time-out, redirects decided by redirect_target, at most MAX_XSD_BYTES bytes.
// Throws SchemaSetupError with the finished message for every failure.
std::string fetch_https(const std::string& address, const platform::HttpsConnection& connection = {});

// The redirect policy: the target (Location resolved against the requested address) must
// pass the address rules and must not be the requested address itself. Returns the
// normalised target to request next, or throws SchemaSetupError.
std::string redirect_target(const std::string& requested, const std::string& location);

}  // namespace veltrona::schema_setup
