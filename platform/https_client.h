#pragma once
// A small HTTPS client over libcurl. Certificates and host names are always verified,
// only https:// addresses are requested, redirects are never followed here (the caller
// gets the status and the Location and decides), and the body is read with a size limit
// enforced while it arrives.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrona::platform {

// Where requests go and whom they trust. The program always passes a default-constructed
// value: the system's trust store and the real host names. Only tests fill it in, to reach
// servers on loopback that present certificates of a test authority.
struct HttpsConnection {
    std::filesystem::path ca_file;                        // when set, the only trusted authorities
    std::map<std::string, std::uint16_t> loopback_ports;  // host name -> port on 127.0.0.1
    std::optional<std::chrono::seconds> time_limit;       // when set, caps every request's time-out
};

struct HttpsResponse {
    int status = 0;                                // 2xx, or 3xx whose body is not read
    std::string reason;                            // the status line's reason phrase
    std::optional<std::string> location;           // the Location header, as sent
    std::optional<std::uint64_t> content_length;   // when the header holds only ASCII digits
    std::string body;                              // a 2xx body without on_block
};

struct HttpsRequest {
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    // Connecting, and any stretch without data while the response arrives, may last this long.
    std::chrono::seconds timeout{30};
    std::uint64_t max_body_bytes = 0;
    // When set, the body of a successful response is handed over in blocks of block_size
    // bytes (the last one may be shorter) instead of being kept in the response.
    std::function<void(std::string_view block)> on_block;
    std::size_t block_size = 262144;
    // When set, called once the headers of a successful response are in, before any block.
    std::function<void(const HttpsResponse& headers)> on_headers;
};

enum class HttpsFailure {
    certificate,  // the server's certificate or host name did not verify
    timeout,
    http_status,  // the server answered with a status of 400 or more
    too_large,    // the announced length or the body went beyond max_body_bytes
    connection,   // name resolution, connecting, or the TLS handshake
    interrupted,  // the connection broke while the response was read
    protocol,     // a malformed response, or a body shorter than announced
};

class HttpsError : public std::runtime_error {
public:
    HttpsError(HttpsFailure kind, std::string kind_name, const std::string& details)
        : std::runtime_error(details), kind_(kind), kind_name_(std::move(kind_name)) {}
    HttpsFailure kind() const { return kind_; }
    // A short name of the failure's kind ("TimeoutError", "ConnectionError", ...).
    const std::string& kind_name() const { return kind_name_; }

    // For http_status.
    int status = 0;
    std::string reason;
    // For too_large: true when refused on the announced "Content-Length" before the body.
    bool announced = false;

private:
    HttpsFailure kind_;
    std::string kind_name_;
};

// Sends one GET request. Throws HttpsError; an exception thrown by on_block or on_headers
// stops the transfer and passes on unchanged.
HttpsResponse https_get(const HttpsRequest& request, const HttpsConnection& connection = {});

}  // namespace veltrona::platform
