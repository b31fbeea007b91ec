/*
 * Runs a real HTTPS server on loopback that answers for public host names, with certificates made
 * on the spot by the openssl tool. A test registers answers by full URL, then gives its client the
 * settings from connection(), which carry the test authority and map the listed hosts to this
 * server's port. GET requests are recorded and then looked up by host and path, so a test can
 * check afterwards what was asked for. Routes and records share one mutex, since server threads
 * and the test both use them.
 */
#include "support/https_server.h"

#include "support/process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace veltrona::testing {

std::uint16_t closed_loopback_port() {
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // The bind asked for port 0, so the kernel chose a free port, which getsockname writes into
    // `address`. The socket never listens.
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

// These names go into the server certificates and into the port map of connection(), so a host
// added here is covered by both. The first also becomes the common name.
const std::vector<std::string> kTestHosts = {
    "gov.pl",        "www.gov.pl",         "crd.gov.pl",    "www.crd.gov.pl",
    "podatki.gov.pl", "www.podatki.gov.pl", "jpk.mf.gov.pl", "e-deklaracje.mf.gov.pl",
    "www.w3.org",    "aktualizacje.veltrona.pl", "pliki.veltrona.pl",
};

namespace {

std::string find_openssl() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr && *path != '\0' ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        auto candidate = std::filesystem::path(folder) / "openssl";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    throw std::runtime_error("the openssl tool is needed to make test certificates");
}

void openssl(const std::vector<std::string>& arguments, const std::filesystem::path& folder) {
    // Looked up on the first call and kept for later ones.
    static const std::string program = find_openssl();
    auto outcome = run_process(program, arguments, folder.string());
    if (outcome.status != 0) throw std::runtime_error("openssl failed: " + outcome.err);
}

// With prompt = no the subject is not asked for, and -subj replaces the placeholder. ca_ext may
// sign certificates; server_ext may not and is limited to server authentication.
constexpr const char* kConfig = R"([req]
distinguished_name = dn
prompt = no
[dn]
CN = placeholder
[ca_ext]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[server_ext]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = serverAuth
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
)";

// -nodes leaves the private key unencrypted, so no passphrase is asked for.
const std::vector<std::string> kNewKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

// Self-signs an authority and leaves its .key beside the .pem, as make_server needs both to sign.
std::filesystem::path make_authority(const std::filesystem::path& folder, const std::string& name) {
    std::vector<std::string> arguments = {"req", "-x509", "-config", "openssl.cnf", "-extensions", "ca_ext"};
    arguments.insert(arguments.end(), kNewKey.begin(), kNewKey.end());
    arguments.insert(arguments.end(), {"-keyout", name + ".key", "-out", name + ".pem", "-days", "2", "-subj",
                                       "/CN=Veltrona " + name});
    openssl(arguments, folder);
    return folder / (name + ".pem");
}

TestCertificates::KeyPair make_server(const std::filesystem::path& folder, const std::string& authority,
                                      const std::string& name, const std::vector<std::string>& hosts) {
    std::string names;
    // Hosts a and b give "DNS:a,DNS:b".
    for (const auto& host : hosts) names += (names.empty() ? "DNS:" : ",DNS:") + host;
    std::vector<std::string> arguments = {"req",          "-x509",         "-config", "openssl.cnf",
                                          "-extensions",  "server_ext",    "-CA",     authority + ".pem",
                                          "-CAkey",       authority + ".key"};
    arguments.insert(arguments.end(), kNewKey.begin(), kNewKey.end());
    arguments.insert(arguments.end(), {"-keyout", name + ".key", "-out", name + ".pem", "-days", "2", "-subj",
                                       "/CN=" + hosts.front(), "-addext", "subjectAltName=" + names});
    openssl(arguments, folder);
    return {folder / (name + ".pem"), folder / (name + ".key")};
}

}  // namespace

TestCertificates::TestCertificates() {
    const auto& folder = folder_.path();
    // Comes first, as the openssl runs below read it.
    write_text(folder / "openssl.cnf", kConfig);
    authority_ = make_authority(folder, "test-ca");
    make_authority(folder, "stranger-ca");
    trusted_ = make_server(folder, "test-ca", "trusted", kTestHosts);
    // Signed by the same authority but for a name outside kTestHosts: the chain verifies, the host
    // does not match.
    other_host_ = make_server(folder, "test-ca", "other-host", {"inny-serwer.example"});
    // The reverse case: the right names, signed by an authority that connection() does not pass
    // on.
    untrusted_ = make_server(folder, "stranger-ca", "untrusted", kTestHosts);
}

const TestCertificates& TestCertificates::shared() {
    static const TestCertificates certificates;
    return certificates;
}

HttpsTestServer::HttpsTestServer(const TestCertificates::KeyPair& keys)
    : server_(std::make_unique<httplib::SSLServer>(keys.certificate.c_str(), keys.key.c_str())) {
    if (!server_->is_valid()) throw std::runtime_error("test HTTPS server could not load its certificate");
    server_->set_tcp_nodelay(true);  // no delayed-ACK stalls between headers and body
    // One pattern catches every GET path; dispatch picks the answer, because the host counts too.
    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        dispatch(request, response);
    });
    int port = server_->bind_to_any_port("127.0.0.1");
    if (port <= 0) throw std::runtime_error("test HTTPS server could not bind to loopback");
    port_ = static_cast<std::uint16_t>(port);
    // listen_after_bind blocks until stop(), hence the thread. The port is already bound, so port_
    // is set before requests are handled.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() only works once the accept loop runs.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpsTestServer::~HttpsTestServer() {
    // stop() ends the accept loop so that join can return. The join must finish before the members
    // are destroyed, because the handlers use them.
    server_->stop();
    thread_.join();
}

void HttpsTestServer::on_get(const std::string& url, Handler handler) {
    std::lock_guard lock(mutex_);
    // A second handler for the same URL replaces the first.
    routes_[url] = std::move(handler);
}

void HttpsTestServer::serve(const std::string& url, std::string body, const std::string& content_type) {
    // The handler outlives this call, so it owns the body and a copy of the content type.
    on_get(url, [body = std::move(body), content_type](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, content_type.c_str());
    });
}

void HttpsTestServer::redirect(const std::string& url, int status, const std::string& location) {
    on_get(url, [status, location](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        response.set_header("Location", location);
    });
}

platform::HttpsConnection HttpsTestServer::connection() const {
    platform::HttpsConnection connection;
    // This authority is used whichever key pair the server was built with, so tests of failing
    // certificates need no other settings.
    connection.ca_file = TestCertificates::shared().authority();
    for (const auto& host : kTestHosts) connection.loopback_ports[host] = port_;
    return connection;
}

void HttpsTestServer::dispatch(const httplib::Request& request, httplib::Response& response) {
    std::string url = "https://" + request.get_header_value("Host") + request.path;
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the lookup, so requests that end in 404 count too.
        requested_.push_back(url);
        last_headers_[url] = request.headers;
        // Copied so it can run after the lock is released: a handler may then call on_get itself,
        // and a slow one does not hold up other requests.
        if (auto it = routes_.find(url); it != routes_.end()) handler = it->second;
    }
    if (handler) {
        handler(request, response);
    } else {
        response.status = 404;
    }
}

int HttpsTestServer::requests_to(const std::string& url) const {
    std::lock_guard lock(mutex_);
    int count = 0;
    for (const auto& seen : requested_) count += seen == url ? 1 : 0;
    return count;
}

httplib::Headers HttpsTestServer::last_headers(const std::string& url) const {
    std::lock_guard lock(mutex_);
    auto it = last_headers_.find(url);
    // A URL never requested gives empty headers, not an error.
    return it == last_headers_.end() ? httplib::Headers{} : it->second;
}

std::vector<std::string> HttpsTestServer::requested_urls() const {
    std::lock_guard lock(mutex_);
    // A copy in the order recorded, repeats included.
    return requested_;
}

}  // namespace veltrona::testing
