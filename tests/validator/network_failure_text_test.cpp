// What the window says when the schema download fails on the network, for failures made
// for real against loopback servers.
#include "schema_setup/schema.h"
#include "schema_setup/schema_fetch.h"
#include "support/https_server.h"
#include "validator/network_failure_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace veltrona::testing {
namespace {

using namespace std::chrono_literals;

const std::string kAddress = "https://www.gov.pl/attachment/schemat.xsd";

// The message of a download from `connection` that fails.
std::string failure_of(const platform::HttpsConnection& connection) {
    try {
        schema_setup::fetch_https(kAddress, connection);
    } catch (const schema_setup::SchemaSetupError& error) {
        return error.what();
    }
    ADD_FAILURE() << "the download did not fail";
    return {};
}

TEST(NetworkFailureText, EachNetworkFailureIsExplainedWithWhatToDo) {
    HttpsTestServer untrusted(TestCertificates::shared().untrusted());
    HttpsTestServer slow;
    slow.on_get(kAddress, [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(3s);
        response.set_content("<x/>", "application/xml");
    });
    platform::HttpsConnection refused;
    refused.loopback_ports["www.gov.pl"] = closed_loopback_port();
    platform::HttpsConnection untrusted_connection = untrusted.connection();
    untrusted_connection.ca_file = TestCertificates::shared().authority();
    platform::HttpsConnection slow_connection = slow.connection();
    slow_connection.time_limit = 1s;

    struct Case {
        std::string seen;
        std::string message;
        std::string cause, text_start;
    };
    for (const auto& c : std::vector<Case>{
             {"refused", failure_of(refused), "brak połączenia z serwerem MF",
              "Brak połączenia z serwerem Ministerstwa Finansów. Sprawdź połączenie z internetem"},
             {"untrusted certificate", failure_of(untrusted_connection), "certyfikat serwera MF nie jest zaufany",
              "Certyfikat serwera Ministerstwa Finansów nie jest zaufany na tym komputerze"},
             {"time-out", failure_of(slow_connection), "serwer MF nie odpowiedział w czasie",
              "Serwer Ministerstwa Finansów nie odpowiedział w wyznaczonym czasie."},
             // A name that does not resolve needs a real resolver; the download writes it so.
             {"name not resolved", "Nie mozna pobrac XSD: " + kAddress + "\nNameResolutionError: Could not resolve host",
              "nie rozpoznano nazwy serwera MF", "Nie można odnaleźć serwera Ministerstwa Finansów"},
         }) {
        SCOPED_TRACE(c.seen + ": " + c.message);
        EXPECT_EQ(validator::network_failure_cause(c.message), c.cause);
        auto text = validator::network_failure_text(c.message);
        ASSERT_TRUE(text.has_value());
        EXPECT_THAT(*text, ::testing::StartsWith(c.text_start));
        EXPECT_THAT(*text, ::testing::HasSubstr("Pomoc → „Pobierz aktualny schemat MF”"));
        // The same inside the window's error text, after the type name and with the shipped
        // set's message after it.
        EXPECT_EQ(validator::network_failure_text("SchemaSetupError: " + c.message + "\nBrak wbudowanego pliku"), text);
    }
    // Failures that are not the network's get no such text.
    for (const std::string& other : {"Nie mozna pobrac XSD: " + kAddress + "\nHTTP 404: Not Found",
                                    std::string("Plik XSD przekracza bezpieczny limit 8 MB."),
                                    std::string("Brak pliku XSD: /tmp/a.xsd")}) {
        EXPECT_EQ(validator::network_failure_text(other), std::nullopt) << other;
        EXPECT_EQ(validator::network_failure_cause(other), std::nullopt) << other;
    }
}

}  // namespace
}  // namespace veltrona::testing
