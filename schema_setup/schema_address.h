#pragma once
// Which addresses schema files may come from, and their normalised HTTPS form.

#include <string>
#include <string_view>

namespace veltrona::schema_setup {

// The address rules for schema files: http or https with a host among ALLOWED_SCHEMA_HOSTS,
// no user information, port absent, 80 or 443. Returns the address over HTTPS without its
// fragment; a plain-HTTP address on the default port is reduced to the lower-case host.
// Idempotent. Throws SchemaSetupError with the refusal's message.
std::string safe_https(std::string_view address);

// "{h}.xsd": the first 20 hexadecimal digits of the SHA-256 of the address, the name under
// which a schema file fetched from it is kept in "deps" and "originals".
std::string local_file_name(const std::string& address);

// The host part of an address, with ":{port}" when it carries one.
std::string host_part(const std::string& address);

}  // namespace veltrona::schema_setup
