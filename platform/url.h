#pragma once
// Addresses taken apart and put back together by the generic syntax of RFC 3986,
// and relative references resolved against a base address.

#include <optional>
#include <string>
#include <string_view>

namespace veltrona::platform {

// The five parts of an address. Absent parts differ from empty ones ("http://x/a?" has an
// empty query), so that joining gives back the text that was split.
struct UrlParts {
    std::string scheme;                    // lower case; empty for a relative reference
    std::optional<std::string> authority;  // present when "//" follows the scheme
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
};

// Never fails: any text splits into parts, possibly all but the path empty.
UrlParts split_url(std::string_view text);
std::string join_url(const UrlParts& parts);

// The pieces of an authority "userinfo@host:port".
struct Authority {
    std::optional<std::string> userinfo;  // present when there is an "@", even with nothing before it
    std::string host;                     // as written, without the brackets of an IPv6 literal
    std::optional<std::string> port;      // the text after the host's ":", when there is one
};

// Empty when the brackets of an IPv6 literal do not pair up.
std::optional<Authority> split_authority(std::string_view authority);

// The port as a number from 0 to 65535: empty text means no port (nullopt with ok = true);
// anything but ASCII digits, or a larger number, sets ok = false.
struct PortNumber {
    bool ok = true;
    std::optional<int> value;
};
PortNumber parse_port(const std::optional<std::string>& port);

// Resolves `reference` against the absolute address `base` (RFC 3986, section 5.2.2),
// removing dot segments. The fragment of the reference is kept.
std::string resolve_reference(std::string_view base, std::string_view reference);

}  // namespace veltrona::platform
