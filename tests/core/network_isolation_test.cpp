// Parsing and schema compilation never reach the network: a listener on loopback
// stands where the documents point and must see no connection.
#include "pipeline/pipeline.h"
#include "schema_setup/schema.h"
#include "support/files.h"
#include "support/result_fields.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace veltrona::core {
namespace {

// The kernel completes connections to a listening socket and queues them until accept, so no
// server thread is needed: a test can run the code first and ask afterwards whether anything
// connected.
class LoopbackListener {
public:
    LoopbackListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero from the value initialisation, so bind lets the system pick a free
        // one, and getsockname below writes the chosen port back into this same structure.
        // Parallel test runs therefore do not compete for a fixed port.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("cannot listen on loopback");
        }
        // The port arrives in network byte order and must be converted before it is printed into a
        // URL. The descriptor then becomes non-blocking, because was_contacted has to return when
        // nobody has connected, which is the passing case.
        port_ = ntohs(address.sin_port);
        ::fcntl(fd_, F_SETFL, O_NONBLOCK);
    }
    ~LoopbackListener() { ::close(fd_); }
    std::string url(const std::string& file) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + file;
    }
    // Takes at most one waiting connection off the queue and closes it. With an empty queue accept
    // gives -1 at once and the answer is false.
    bool was_contacted() const {
        int client = ::accept(fd_, nullptr, nullptr);
        if (client >= 0) ::close(client);
        return client >= 0;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST(NetworkIsolation, DocumentsPointingAtTheNetworkFetchNothing) {
    LoopbackListener listener;
    testing::TempFolder folder;
    // One document for each way XML can point outside: an external DTD subset, a general entity
    // used in the content, a parameter entity used in the DTD, an XInclude element and a
    // schemaLocation hint. Both entities are referenced, since a mere declaration gives a parser
    // no reason to load them.
    const std::string documents[] = {
        "<!DOCTYPE JPK SYSTEM '" + listener.url("jpk.dtd") + "'><JPK/>",
        "<!DOCTYPE JPK [<!ENTITY x SYSTEM '" + listener.url("x") + "'>]><JPK>&x;</JPK>",
        "<!DOCTYPE JPK [<!ENTITY % p SYSTEM '" + listener.url("p") + "'> %p;]><JPK/>",
        "<JPK xmlns:xi='http://www.w3.org/2001/XInclude'><xi:include href='" + listener.url("i.xml") + "'/></JPK>",
        "<JPK xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:schemaLocation='urn:x " +
            listener.url("s.xsd") + "'/>",
    };
    for (const auto& text : documents) {
        auto result = pipeline::validate_file(folder.write("a.xml", text), testing::official_schema());
        EXPECT_EQ(result.status(), model::Status::error) << text;
        // Asked after each document rather than once at the end, so a failure names the text that
        // caused the connection.
        EXPECT_FALSE(listener.was_contacted()) << text;
    }
}

TEST(NetworkIsolation, SchemaImportsFromTheNetworkAreRefused) {
    LoopbackListener listener;
    testing::TempFolder folder;
    auto schema = folder.write(
        "main.xsd",
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:a'>"
        "<xs:import namespace='urn:b' schemaLocation='" + listener.url("b.xsd") + "'/>"
        "<xs:include schemaLocation='" + listener.url("c.xsd") + "'/>"
        "<xs:element name='a' type='xs:string'/></xs:schema>");
    try {
        schema_setup::compile_schema(schema);
        // libxml2 may treat an unreachable import as a warning; what matters is that nothing was fetched.
    } catch (const schema_setup::SchemaSetupError& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("Nie mozna skompilowac wybranego XSD"));
    }
    // Stands after the try block so that it is checked whether the compilation succeeded or threw.
    EXPECT_FALSE(listener.was_contacted());
}

// libxml2 names an imported file "file:/C:/..." when the including schema lies on a Windows
// drive; every form of a local address must still load.
TEST(NetworkIsolation, SchemaImportsOfLocalFilesLoadInEveryAddressForm) {
    testing::TempFolder folder;
    folder.write("b.xsd",
                 "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:b'>"
                 "<xs:simpleType name='digit'><xs:restriction base='xs:string'><xs:pattern value='[0-9]'/>"
                 "</xs:restriction></xs:simpleType></xs:schema>");
    const std::string absolute = std::filesystem::absolute(folder.path() / "b.xsd").generic_string();
    for (const std::string& location : {std::string("b.xsd"), absolute, "file:" + absolute, "file://" + absolute}) {
        auto schema = folder.write(
            "main.xsd",
            "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:b='urn:b' targetNamespace='urn:a'>"
            "<xs:import namespace='urn:b' schemaLocation='" + location + "'/>"
            "<xs:element name='a' type='b:digit'/></xs:schema>");
        // Element a has the type b:digit, which b.xsd alone defines. An import that was skipped
        // with a warning would leave the type unresolved and fail the compilation, so not throwing
        // shows that the file was loaded.
        EXPECT_NO_THROW(schema_setup::compile_schema(schema)) << location;
    }
}

TEST(NetworkIsolation, SchemaWithDoctypeIsRefusedBeforeCompiling) {
    testing::TempFolder folder;
    auto schema = folder.write("dtd.xsd",
                               "<!DOCTYPE xs:schema [<!ENTITY e 'x'>]>"
                               "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'/>");
    try {
        schema_setup::compile_schema(schema);
        FAIL() << "a schema with a DOCTYPE compiled";
    } catch (const schema_setup::SchemaSetupError& error) {
        // The exact text matters: it tells the DOCTYPE refusal apart from the general compilation
        // error, which has the same exception type.
        EXPECT_STREQ(error.what(), "Nie wolno ladowac schematu zawierajacego DTD.");
    }
    // Nothing wrote brak.xsd into the folder, so a missing schema file has to surface as the same
    // exception type.
    EXPECT_THROW(schema_setup::compile_schema(folder.path() / "brak.xsd"), schema_setup::SchemaSetupError);
}

TEST(OfficialTypes, SampleWithOfficialSubjectTypesValidates) {
    // Compiled once and lent by pointer to both validations below, so it must outlive them.
    auto schema = schema_setup::compile_schema(testing::official_schema());
    auto valid = testing::source_path("tests/data/xml/valid_etd.xml");
    auto result = pipeline::validate_file(valid, testing::official_schema(), &schema);
    EXPECT_EQ(result.xsd_valid, true);
    EXPECT_EQ(veltrona::testing::metadata_json(result).value("NIP", ""), "5833004711");

    testing::TempFolder folder;
    auto text = testing::replace_once(testing::read_text(valid), "<etd:NIP>5833004711</etd:NIP>",
                                      "<etd:NIP>123456789</etd:NIP>");
    auto bad = pipeline::validate_file(folder.write("nip.xml", text), testing::official_schema(), &schema);
    // Fatal on purpose: the next line reads issue 0, which does not exist in an empty list.
    ASSERT_FALSE(bad.issues.empty());
    EXPECT_EQ(bad.issues[0].message,
              "Pole Podmiot1 → IdentyfikatorPodmiotu → NIP (NIP podmiotu): nieprawidłowa wartość „123456789”. "
              "NIP ma 9 cyfr zamiast wymaganych 10.");
}

}  // namespace
}  // namespace veltrona::core
