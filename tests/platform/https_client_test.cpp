// The HTTPS client against real TLS servers on loopback.
#include "platform/https_client.h"
#include "support/https_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace veltrona::platform {
namespace {

using testing::HttpsTestServer;
using testing::TestCertificates;

// Ten seconds and 1 MiB (1 << 20 bytes) are wide enough to stay out of the way of tests that check
// something else. Tests of the limits pass their own size or set a shorter time on the connection.
HttpsRequest request_for(const std::string& url, std::uint64_t max_body_bytes = 1 << 20) {
    HttpsRequest request;
    request.url = url;
    request.timeout = std::chrono::seconds(10);
    request.max_body_bytes = max_body_bytes;
    return request;
}

// Turns the expected exception into a value whose fields can be checked. Other exception types
// pass through and fail the test. When nothing is thrown, the failure is recorded and a protocol
// error returned, a kind no test here expects, so the caller's check of the kind fails too.
HttpsError failure_of(const HttpsRequest& request, const HttpsConnection& connection) {
    try {
        https_get(request, connection);
    } catch (const HttpsError& error) {
        return error;
    }
    ADD_FAILURE() << "no HttpsError for " << request.url;
    return HttpsError(HttpsFailure::protocol, "", "");
}

TEST(HttpsClient, ReturnsTheBodyAndSendsTheRequestHeaders) {
    HttpsTestServer server;
    server.serve("https://www.gov.pl/plik.xsd", "<schema/>");
    auto request = request_for("https://www.gov.pl/plik.xsd");
    request.headers = {{"User-Agent", "Veltrona-Test/1"}, {"Accept", "application/xml"}};

    auto response = https_get(request, server.connection());

    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.reason, "OK");
    EXPECT_EQ(response.body, "<schema/>");
    EXPECT_EQ(response.content_length, 9u);
    // Taken from what the server received, so the headers are checked as they arrived and not as
    // they were set.
    auto headers = server.last_headers("https://www.gov.pl/plik.xsd");
    EXPECT_EQ(headers.find("User-Agent")->second, "Veltrona-Test/1");
    EXPECT_EQ(headers.find("Accept")->second, "application/xml");
}

// A 302 counts as a response and not as a failure, and location comes back as the server sent it,
// still relative. Resolving it and deciding whether to go there is left to the caller.
TEST(HttpsClient, HandsARedirectToTheCallerWithoutFollowingIt) {
    HttpsTestServer server;
    server.redirect("https://www.gov.pl/stary", 302, "/nowy");
    server.serve("https://www.gov.pl/nowy", "tresc");

    auto response = https_get(request_for("https://www.gov.pl/stary"), server.connection());

    EXPECT_EQ(response.status, 302);
    EXPECT_EQ(response.reason, "Found");
    EXPECT_EQ(response.location, "/nowy");
    EXPECT_EQ(response.body, "");
    // The target is served and would answer, so a count of zero shows that the client did not go
    // there.
    EXPECT_EQ(server.requests_to("https://www.gov.pl/nowy"), 0);
}

TEST(HttpsClient, ErrorStatusesCarryCodeAndReason) {
    HttpsTestServer server;
    server.on_get("https://www.gov.pl/blad", [](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content("awaria", "text/plain");
    });
    struct Case {
        std::string url;
        int status;
        std::string reason;
    };
    // Nothing is registered for /brak, which gives the 404. /blad sends a body with its 500, and
    // the outcome is still an exception carrying the status.
    for (const auto& [url, status, reason] : {Case{"https://www.gov.pl/brak", 404, "Not Found"},
                                              Case{"https://www.gov.pl/blad", 500, "Internal Server Error"}}) {
        auto error = failure_of(request_for(url), server.connection());
        EXPECT_EQ(error.kind(), HttpsFailure::http_status) << url;
        EXPECT_EQ(error.status, status) << url;
        EXPECT_EQ(error.reason, reason) << url;
    }
}

// Verification fails in three ways: a known authority but the wrong host name, an authority the
// client was not given, and a good certificate checked without the test authority.
TEST(HttpsClient, CertificatesThatDoNotVerifyAreCertificateFailures) {
    struct Case {
        const char* name;
        TestCertificates::KeyPair keys;
        bool trust_test_authority;
    };
    const auto& certificates = TestCertificates::shared();
    for (const auto& [name, keys, trust_test_authority] :
         {Case{"another host name", certificates.other_host(), true},
          Case{"unknown authority", certificates.untrusted(), true},
          Case{"system trust store", certificates.trusted(), false}}) {
        // A new server for each case, since the key pair is given at construction.
        HttpsTestServer server(keys);
        server.serve("https://www.gov.pl/a.xsd", "<schema/>");
        auto connection = server.connection();
        // With no ca_file the client uses the system trust store, which does not know the test
        // authority.
        if (!trust_test_authority) connection.ca_file.clear();

        auto error = failure_of(request_for("https://www.gov.pl/a.xsd"), connection);

        EXPECT_EQ(error.kind(), HttpsFailure::certificate) << name << ": " << error.what();
        // No request arrived, so the connection was given up in the handshake, before the URL or
        // headers were sent.
        EXPECT_EQ(server.requests_to("https://www.gov.pl/a.xsd"), 0) << name;
    }
}

TEST(HttpsClient, ASilentServerTimesOut) {
    HttpsTestServer server;
    server.on_get("https://www.gov.pl/wolno", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        response.set_content("za pozno", "text/plain");
    });
    auto connection = server.connection();
    // Shorter than the ten seconds in the request, so it has to be the connection's limit that
    // ends the wait.
    connection.time_limit = std::chrono::seconds(1);

    auto started = std::chrono::steady_clock::now();
    auto error = failure_of(request_for("https://www.gov.pl/wolno"), connection);

    EXPECT_EQ(error.kind(), HttpsFailure::timeout) << error.what();
    EXPECT_EQ(error.kind_name(), "TimeoutError");
    // The server answers after 2500 ms. Returning within 2400 ms shows that the client gave up by
    // itself and did not notice the limit only once the answer came.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2400));
}

TEST(HttpsClient, TheBodyLimitHoldsWithAndWithoutAnAnnouncedLength) {
    HttpsTestServer server;
    const std::string body(1000, 'x');
    server.serve("https://www.gov.pl/z-dlugoscia", body);
    server.on_get("https://www.gov.pl/bez-dlugosci", [body](const httplib::Request&, httplib::Response& response) {
        // Chunked transfer sends no Content-Length, so the client cannot know the size before
        // reading. The body is captured by value because the provider runs after the handler has
        // returned.
        response.set_chunked_content_provider("application/octet-stream", [body](size_t, httplib::DataSink& sink) {
            sink.write(body.data(), body.size());
            sink.done();
            return true;
        });
    });

    // The limit is inclusive: exactly 1000 bytes pass, and the same bodies fail below with 999.
    for (const char* url : {"https://www.gov.pl/z-dlugoscia", "https://www.gov.pl/bez-dlugosci"}) {
        EXPECT_EQ(https_get(request_for(url, 1000), server.connection()).body, body) << url;
    }
    auto announced = failure_of(request_for("https://www.gov.pl/z-dlugoscia", 999), server.connection());
    EXPECT_EQ(announced.kind(), HttpsFailure::too_large);
    // announced tells the two refusals apart: true when the Content-Length was already over the
    // limit, false when the bytes received went over it.
    EXPECT_TRUE(announced.announced);
    auto received = failure_of(request_for("https://www.gov.pl/bez-dlugosci", 999), server.connection());
    EXPECT_EQ(received.kind(), HttpsFailure::too_large);
    EXPECT_FALSE(received.announced);
}

// 600000 bytes make two full blocks of 262144 and a rest of 75712, and on_headers has to run
// before the first of them. With on_block set the body goes to the callback alone and
// response.body stays empty.
TEST(HttpsClient, DeliversTheBodyInFullBlocks) {
    HttpsTestServer server;
    std::string body;
    // The letters repeat every 26 bytes and 262144 is not a multiple of 26, so swapped or doubled
    // blocks would show in joined.
    for (int i = 0; i < 600000; ++i) body += static_cast<char>('a' + i % 26);
    server.serve("https://pliki.veltrona.pl/paczka.zip", body, "application/zip");
    auto request = request_for("https://pliki.veltrona.pl/paczka.zip", 1 << 20);
    std::vector<std::string> events;
    std::string joined;
    request.on_headers = [&](const HttpsResponse& headers) {
        events.push_back("headers " + std::to_string(headers.content_length.value_or(0)));
    };
    request.on_block = [&](std::string_view block) {
        events.push_back(std::to_string(block.size()));
        joined.append(block);
    };

    auto response = https_get(request, server.connection());

    EXPECT_EQ(events, (std::vector<std::string>{"headers 600000", "262144", "262144", "75712"}));
    EXPECT_EQ(joined, body);
    EXPECT_EQ(response.body, "");
    EXPECT_EQ(response.content_length, 600000u);
}

// What a callback throws must reach the caller with its type and text kept, not turned into an
// HttpsError. The 300000 bytes are more than one block, so the throw comes with data still to be
// delivered.
TEST(HttpsClient, AFailureInsideTheBlockCallbackPassesOnUnchanged) {
    HttpsTestServer server;
    server.serve("https://pliki.veltrona.pl/a.zip", std::string(300000, 'z'));
    auto request = request_for("https://pliki.veltrona.pl/a.zip");
    request.on_block = [](std::string_view) { throw std::logic_error("dysk pelny"); };

    // EXPECT_THROW checks just the type. The inner catch checks the message and rethrows, so that
    // the outer check still sees the exception.
    EXPECT_THROW(
        {
            try {
                https_get(request, server.connection());
            } catch (const std::logic_error& error) {
                EXPECT_STREQ(error.what(), "dysk pelny");
                throw;
            }
        },
        std::logic_error);
}

// The server really listens and the host name is mapped to its port, so a client willing to speak
// plain HTTP would reach it.
TEST(HttpsClient, PlainHttpIsNeverRequested) {
    httplib::Server plain;
    int port = plain.bind_to_any_port("127.0.0.1");
    bool contacted = false;
    plain.Get(".*", [&](const httplib::Request&, httplib::Response& response) {
        contacted = true;
        response.set_content("jawny tekst", "text/plain");
    });
    // The port is already bound and known here. Waiting until the server runs keeps stop() from
    // coming before listening has begun.
    std::thread thread([&] { plain.listen_after_bind(); });
    while (!plain.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    HttpsConnection connection;
    connection.loopback_ports["www.gov.pl"] = static_cast<std::uint16_t>(port);

    auto error = failure_of(request_for("http://www.gov.pl/a.xsd"), connection);

    // Both come before the checks: the join orders the server thread's write to contacted before
    // the read below, and destroying a thread that is still joinable would end the program.
    plain.stop();
    thread.join();
    EXPECT_EQ(error.kind(), HttpsFailure::connection) << error.what();
    EXPECT_FALSE(contacted);
}

TEST(HttpsClient, ARefusedConnectionIsAConnectionFailure) {
    std::uint16_t closed_port;
    {
        // Lives just long enough to be given a port. Leaving the block destroys the server, so
        // that connecting to the port is refused.
        HttpsTestServer server;
        closed_port = server.port();
    }
    HttpsConnection connection;
    connection.ca_file = TestCertificates::shared().authority();
    connection.loopback_ports["www.gov.pl"] = closed_port;

    auto error = failure_of(request_for("https://www.gov.pl/a.xsd"), connection);

    EXPECT_EQ(error.kind(), HttpsFailure::connection) << error.what();
}

}  // namespace
}  // namespace veltrona::platform
