#pragma once
// Real HTTPS servers on loopback for network tests, with a certificate authority made
// for the test run. The client under test reaches them through an HttpsConnection that
// maps the real host names to the server's port and trusts only the test authority.

#include "platform/https_client.h"
#include "support/files.h"

#include <httplib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace veltrona::testing {

// Host names that the trusted server certificate names.
extern const std::vector<std::string> kTestHosts;

// Certificates made once per test process with the openssl tool.
class TestCertificates {
public:
    struct KeyPair {
        std::filesystem::path certificate;
        std::filesystem::path key;
    };
    static const TestCertificates& shared();

    const std::filesystem::path& authority() const { return authority_; }  // the CA file to trust
    const KeyPair& trusted() const { return trusted_; }        // signed by the authority for kTestHosts
    const KeyPair& other_host() const { return other_host_; }  // signed by the authority for another name
    const KeyPair& untrusted() const { return untrusted_; }    // kTestHosts, from an unknown authority

private:
    TestCertificates();
    TempFolder folder_;
    std::filesystem::path authority_;
    KeyPair trusted_, other_host_, untrusted_;
};

// A loopback port on which nothing listens: bound once, then closed again.
std::uint16_t closed_loopback_port();

// One HTTPS server on 127.0.0.1 with a random port, serving addresses registered by their
// full "https://host/path" form (the Host header picks the host). Unknown addresses get 404.
class HttpsTestServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    explicit HttpsTestServer(const TestCertificates::KeyPair& keys = TestCertificates::shared().trusted());
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    void on_get(const std::string& url, Handler handler);
    // Serves `body` with status 200 and a Content-Length.
    void serve(const std::string& url, std::string body, const std::string& content_type = "application/xml");
    // Answers with `status` and a Location header.
    void redirect(const std::string& url, int status, const std::string& location);

    std::uint16_t port() const { return port_; }
    // Sends every host of kTestHosts to this server and trusts only the test authority.
    platform::HttpsConnection connection() const;

    // How many requests reached `url`, and the headers of the last one.
    int requests_to(const std::string& url) const;
    httplib::Headers last_headers(const std::string& url) const;
    std::vector<std::string> requested_urls() const;

private:
    void dispatch(const httplib::Request& request, httplib::Response& response);

    std::unique_ptr<httplib::SSLServer> server_;
    std::uint16_t port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, Handler> routes_;
    std::vector<std::string> requested_;
    std::map<std::string, httplib::Headers> last_headers_;
};

}  // namespace veltrona::testing
