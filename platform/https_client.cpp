/*
 * Performs one GET through libcurl's easy interface, with all state of the transfer in a Transfer
 * on the caller's stack. libcurl calls on_header for each header line; the blank line after the
 * final headers decides whether the body is wanted, and on_body then stores it or hands it over in
 * blocks while counting bytes. A callback that wants to stop records why in the Transfer and
 * returns a short count. https_get reads those records before libcurl's own result code, which
 * tells only that a callback gave up.
 */
#include "platform/https_client.h"
#include "platform/utf8_path.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>
#include <mutex>
#include <new>

namespace veltrona::platform {
namespace {

void ensure_curl_ready() {
    static std::once_flag once;
    // When the initialization throws, call_once leaves the flag unset, so the next request tries
    // again.
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("libcurl niedostepny");
    });
}

struct EasyFree {
    void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
struct ListFree {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};
using StringList = std::unique_ptr<curl_slist, ListFree>;

void append(StringList& list, const std::string& text) {
    curl_slist* grown = curl_slist_append(list.get(), text.c_str());
    // On failure curl_slist_append leaves the old list intact and still owned by `list`.
    if (grown == nullptr) throw std::bad_alloc();
    (void)list.release();
    // The head usually stays the same pointer, so the old ownership is given up first; otherwise
    // reset would free the list it is about to hold.
    list.reset(grown);
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    // Sizes are compared first because std::equal reads as many characters from `b` as `a` has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

std::optional<std::uint64_t> digits_value(std::string_view text) {
    // Nineteen digits reach at most 9999999999999999999, which fits in 64 bits, so the loop cannot
    // overflow.
    if (text.empty() || text.size() > 19) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// What one transfer collects while libcurl calls back.
struct Transfer {
    // Keeps a reference, so the request must outlive the transfer.
    explicit Transfer(const HttpsRequest& request) : request(request) {}
    const HttpsRequest& request;
    HttpsResponse response;
    bool headers_done = false;
    bool stopped_after_headers = false;  // a redirect: the body is of no use
    std::optional<HttpsError> refusal;   // an error status or an announced length above the limit
    bool body_too_large = false;
    std::uint64_t received = 0;
    // Bytes gathered for on_block, fewer than block_size between calls of on_body.
    std::string block;
    std::exception_ptr callback_failure;
};

// Starts from an empty response so that headers of an interim reply do not mix with the final
// ones. A line without a reason, "HTTP/1.1 200", has no second space; substr then takes the whole
// rest as the code and the reason stays empty.
void read_status_line(Transfer& transfer, std::string_view line) {
    // "HTTP/1.1 404 Not Found"; an interim 1xx response is followed by another status line.
    transfer.response = HttpsResponse{};
    auto first_space = line.find(' ');
    if (first_space == std::string_view::npos) return;
    std::string_view rest = line.substr(first_space + 1);
    auto second_space = rest.find(' ');
    std::string_view code = rest.substr(0, second_space);
    if (auto value = digits_value(code); value && *value < 1000) transfer.response.status = static_cast<int>(*value);
    if (second_space != std::string_view::npos) transfer.response.reason = std::string(trimmed(rest.substr(second_space + 1)));
}

// Returning false ends the transfer right after the headers.
bool headers_complete(Transfer& transfer) {
    const auto& response = transfer.response;
    transfer.headers_done = true;
    // Error statuses are sorted out before redirects, so the second test sees only 300 to 399, and
    // the length check and on_headers are reached only by lower statuses.
    if (response.status >= 400) {
        HttpsError error(HttpsFailure::http_status, "HTTPError",
                         "HTTP " + std::to_string(response.status) + ": " + response.reason);
        error.status = response.status;
        error.reason = response.reason;
        transfer.refusal = std::move(error);
        return false;
    }
    if (response.status >= 300) {
        transfer.stopped_after_headers = true;
        return false;
    }
    // A length equal to the limit is accepted. Without a usable length the count in on_body is the
    // only limit.
    if (response.content_length && *response.content_length > transfer.request.max_body_bytes) {
        HttpsError error(HttpsFailure::too_large, "TooLarge",
                         "Content-Length " + std::to_string(*response.content_length) + " > " +
                             std::to_string(transfer.request.max_body_bytes));
        error.announced = true;
        transfer.refusal = std::move(error);
        return false;
    }
    if (transfer.request.on_headers) {
        // Exceptions must not pass through libcurl's C code, so they are kept here and rethrown by
        // https_get after the transfer has ended.
        try {
            transfer.request.on_headers(response);
        } catch (...) {
            transfer.callback_failure = std::current_exception();
            return false;
        }
    }
    return true;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    std::size_t length = size * count;
    if (transfer.headers_done) return length;  // trailers of a chunked body
    // Trimming also removes the line's CR LF, so the blank line that closes the headers arrives as
    // an empty view.
    std::string_view line = trimmed(std::string_view(data, length));
    if (line.starts_with("HTTP/")) {
        read_status_line(transfer, line);
    } else if (line.empty()) {
        // The blank line after a 1xx reply is passed over and the next status line starts afresh.
        // Returning 0, not the length received, makes libcurl abort.
        if (transfer.response.status >= 200 && !headers_complete(transfer)) return 0;
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        std::string_view name = trimmed(line.substr(0, colon));
        std::string_view value = trimmed(line.substr(colon + 1));
        if (equals_ignoring_case(name, "Location")) {
            transfer.response.location = std::string(value);
        } else if (equals_ignoring_case(name, "Content-Length")) {
            transfer.response.content_length = digits_value(value);
        }
    }
    return length;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    std::size_t length = size * count;
    const auto& request = transfer.request;
    transfer.received += length;
    // Checked before anything is stored, so the block that crosses the limit is dropped whole.
    if (transfer.received > request.max_body_bytes) {
        transfer.body_too_large = true;
        return 0;
    }
    if (!request.on_block) {
        transfer.response.body.append(data, length);
        return length;
    }
    try {
        std::string_view rest(data, length);
        while (!rest.empty()) {
            // Fills the pending block no further than block_size. With a size of 10, 7 bytes
            // pending and 8 arriving, 3 complete the block, which is handed over, and 5 start the
            // next.
            std::size_t take = std::min(rest.size(), request.block_size - transfer.block.size());
            transfer.block.append(rest.substr(0, take));
            rest.remove_prefix(take);
            if (transfer.block.size() == request.block_size) {
                request.on_block(transfer.block);
                transfer.block.clear();
            }
        }
    } catch (...) {
        transfer.callback_failure = std::current_exception();
        return 0;
    }
    return length;
}

HttpsError transfer_error(CURLcode code, const Transfer& transfer, const char* message) {
    // The error buffer usually says more than the generic text for the code, but libcurl may leave
    // it empty.
    std::string details = message[0] != '\0' ? message : curl_easy_strerror(code);
    switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return HttpsError(HttpsFailure::certificate, "SSLCertVerificationError", details);
    case CURLE_OPERATION_TIMEDOUT:
        return HttpsError(HttpsFailure::timeout, "TimeoutError", details);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HttpsError(HttpsFailure::connection, "NameResolutionError", details);
    case CURLE_COULDNT_CONNECT:
        return HttpsError(HttpsFailure::connection, "ConnectionError", details);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
        return HttpsError(transfer.headers_done ? HttpsFailure::interrupted : HttpsFailure::connection, "SSLError",
                          details);
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        // The same broken connection counts as interrupted once the final headers were in, and as
        // a connection failure before that.
        return HttpsError(transfer.headers_done ? HttpsFailure::interrupted : HttpsFailure::connection,
                          "ConnectionResetError", details);
    case CURLE_PARTIAL_FILE:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_BAD_CONTENT_ENCODING:
        return HttpsError(HttpsFailure::protocol, "ProtocolError", details);
    default:
        return HttpsError(HttpsFailure::connection, "URLError", details);
    }
}

// curl_easy_setopt is variadic and converts nothing, so numeric options must arrive as long; hence
// the L suffixes and casts at the calls.
template <class Value>
void set_option(CURL* handle, CURLoption option, Value value) {
    if (CURLcode code = curl_easy_setopt(handle, option, value); code != CURLE_OK) {
        throw std::runtime_error(std::string("libcurl: ") + curl_easy_strerror(code));
    }
}

}  // namespace

HttpsResponse https_get(const HttpsRequest& request, const HttpsConnection& connection) {
    ensure_curl_ready();
    std::unique_ptr<CURL, EasyFree> handle(curl_easy_init());
    if (!handle) throw std::bad_alloc();
    CURL* curl = handle.get();
    Transfer transfer(request);
    char message[CURL_ERROR_SIZE] = {};

    auto timeout = request.timeout;
    // The connection's limit can only shorten the request's time-out: 30 s with a limit of 5 gives
    // 5, with a limit of 60 it stays 30.
    if (connection.time_limit) timeout = std::min(timeout, *connection.time_limit);

    set_option(curl, CURLOPT_URL, request.url.c_str());
    // Only HTTPS, always verified; the caller decides about every redirect.
    set_option(curl, CURLOPT_PROTOCOLS_STR, "https");
    set_option(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set_option(curl, CURLOPT_FOLLOWLOCATION, 0L);
    set_option(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name.
    set_option(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Sets the lowest version accepted; newer ones may still be negotiated.
    set_option(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
#ifdef _WIN32
    // The trust decisions of the Windows certificate store.
    if (connection.ca_file.empty()) set_option(curl, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
    std::string ca_file = utf8_of(connection.ca_file);
    if (!ca_file.empty()) {
        set_option(curl, CURLOPT_CAINFO, ca_file.c_str());
        // Clears libcurl's default certificate folder, which would otherwise be trusted besides
        // the given file.
        set_option(curl, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
    StringList connect_to;
    for (const auto& [host, port] : connection.loopback_ports) {
        append(connect_to, host + "::127.0.0.1:" + std::to_string(port));
    }
    if (connect_to) {
        set_option(curl, CURLOPT_CONNECT_TO, connect_to.get());
        // Keeps a proxy set in the environment from taking over the redirected connections.
        set_option(curl, CURLOPT_NOPROXY, "*");
    }

    // A reason phrase on every status line, whatever the server would negotiate.
    set_option(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set_option(curl, CURLOPT_HTTPGET, 1L);
    // Keeps libcurl from using signals for time-outs, which would disturb a program with several
    // threads.
    set_option(curl, CURLOPT_NOSIGNAL, 1L);
    set_option(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeout.count()));
    // No byte for `timeout` seconds ends the transfer, however long the whole body takes.
    set_option(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    set_option(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeout.count()));
    StringList headers;
    for (const auto& [name, value] : request.headers) append(headers, name + ": " + value);
    // libcurl keeps the pointer without copying the list, so `headers` has to live until the
    // transfer ends.
    if (headers) set_option(curl, CURLOPT_HTTPHEADER, headers.get());

    set_option(curl, CURLOPT_HEADERFUNCTION, on_header);
    set_option(curl, CURLOPT_HEADERDATA, &transfer);
    set_option(curl, CURLOPT_WRITEFUNCTION, on_body);
    set_option(curl, CURLOPT_WRITEDATA, &transfer);
    set_option(curl, CURLOPT_ERRORBUFFER, message);

    CURLcode code = curl_easy_perform(curl);
    // A stop requested by a callback also shows up as an error code, so the recorded reasons are
    // looked at first; otherwise a redirect or an oversized body would be reported as a connection
    // failure.
    if (transfer.callback_failure) std::rethrow_exception(transfer.callback_failure);
    if (transfer.refusal) throw *transfer.refusal;
    if (transfer.stopped_after_headers) return std::move(transfer.response);
    if (transfer.body_too_large) {
        throw HttpsError(HttpsFailure::too_large, "TooLarge",
                         "body above " + std::to_string(request.max_body_bytes) + " bytes");
    }
    if (code == CURLE_OUT_OF_MEMORY) throw std::bad_alloc();
    if (code != CURLE_OK) throw transfer_error(code, transfer, message);
    // The shorter last block goes out only after the transfer succeeded. A body of 600000 bytes
    // with the default size gives two blocks of 262144 and this one of 75712.
    if (request.on_block && !transfer.block.empty()) request.on_block(transfer.block);
    // A member is not moved implicitly on return, so std::move spares copying the body.
    return std::move(transfer.response);
}

}  // namespace veltrona::platform
