#pragma once
// What the window tells a user whose schema download failed on the network: what happened,
// in plain Polish, and what to do about it.

#include <optional>
#include <string>
#include <string_view>

namespace veltrona::validator {

// For a schema download message (schema_setup::SchemaSetupError) that reports no connection, a
// name that did not resolve, an untrusted certificate or a time-out: the explanation with
// the user's next step. Nothing for other failures.
std::optional<std::string> network_failure_text(std::string_view message);

// A few words on the cause for the status line ("brak połączenia z internetem"), or nothing.
std::optional<std::string> network_failure_cause(std::string_view message);

}  // namespace veltrona::validator
