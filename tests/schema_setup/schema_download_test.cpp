// The official schema download against real HTTPS servers on loopback: address rules,
// redirects, limits, checks of the fetched documents, and the installed cache folder.
#include "model/constants.h"
#include "model/result.h"
#include "pipeline/pipeline.h"
#include "platform/sha256.h"
#include "platform/sha256_stream.h"
#include "schema_setup/schema_address.h"
#include "schema_setup/schema_bundle.h"
#include "schema_setup/schema_download.h"
#include "schema_setup/schema_install.h"
#include "support/files.h"
#include "support/https_server.h"
#include "support/official_schema.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <thread>

namespace veltrona::schema_setup {
namespace {

namespace fs = std::filesystem;
using testing::HttpsTestServer;
using testing::read_text;

const std::string kMain(model::OFFICIAL_XSD);

// A schema without target namespace that includes the given locations.
std::string schema(const std::vector<std::string>& locations = {}, const std::string& body = "") {
    std::string text = "<?xml version='1.0' encoding='UTF-8'?>\n<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>\n";
    for (const auto& location : locations) text += "  <xs:include schemaLocation='" + location + "'/>\n";
    return text + body + "</xs:schema>\n";
}

using testing::entries;

std::string deps_name(const std::string& address) { return "deps/" + local_file_name(address); }

class SchemaDownload : public ::testing::Test {
protected:
    HttpsTestServer server;
    testing::TempFolder folder;
    fs::path destination = folder.path() / "Veltrona_Dane" / "xsd_v1-1" / "main.xsd";
    fs::path cache = destination.parent_path();
    platform::HttpsConnection connection = server.connection();
    std::vector<std::string> progress;

    fs::path download() {
        progress.clear();
        return download_official_schema([this](const std::string& message) { progress.push_back(message); },
                                        destination, https_schema_fetch(connection));
    }

    std::string failure() {
        try {
            download();
        } catch (const SchemaSetupError& error) {
            return error.what();
        }
        ADD_FAILURE() << "the download succeeded";
        return {};
    }

    // A former cache that a failed download must leave exactly as it was.
    void install_old_cache() {
        fs::create_directories(cache);
        testing::write_text(cache / "main.xsd", schema({}, "<!-- stary -->"));
        testing::write_text(cache / "stary.txt", "poprzedni zestaw");
    }
    void expect_old_cache_untouched(const std::string& context) {
        EXPECT_EQ(entries(cache), (std::set<std::string>{"main.xsd", "stary.txt"})) << context;
        EXPECT_EQ(read_text(cache / "main.xsd"), schema({}, "<!-- stary -->")) << context;
        EXPECT_EQ(entries(cache.parent_path()), std::set<std::string>{"xsd_v1-1"}) << context;
    }
};

TEST(SchemaDownloadAddress, NormalisesAllowedAddressesIdempotently) {
    struct Case {
        const char* address;
        const char* normalised;
    };
    for (const auto& [address, normalised] : {
             Case{"http://crd.gov.pl/xml/a.xsd", "https://crd.gov.pl/xml/a.xsd"},
             Case{"HTTP://CRD.Gov.PL:80/xml/a.xsd#typy", "https://crd.gov.pl/xml/a.xsd"},
             Case{"http://crd.gov.pl:443/xml/a.xsd", "https://crd.gov.pl:443/xml/a.xsd"},
             Case{"https://WWW.GOV.PL/x.xsd?v=1#f", "https://WWW.GOV.PL/x.xsd?v=1"},
             Case{"https://www.w3.org:443/2001/xml.xsd", "https://www.w3.org:443/2001/xml.xsd"},
         }) {
        EXPECT_EQ(safe_https(address), normalised) << address;
        EXPECT_EQ(safe_https(normalised), normalised) << normalised;
    }
}

TEST(SchemaDownloadAddress, RefusesOtherSchemesHostsPortsAndUsers) {
    struct Case {
        const char* address;
        std::string message;
    };
    const std::string bad = "Niedozwolony adres zaleznosci XSD: ";
    const std::string port = "Niestandardowy adres lub port zaleznosci XSD: ";
    const std::string foreign = "Zewnetrzny serwer XSD nie znajduje sie na liscie zaufanych: ";
    for (const auto& [address, message] : {
             Case{"ftp://crd.gov.pl/a.xsd", bad + "ftp://crd.gov.pl/a.xsd"},
             Case{"a.xsd", bad + "a.xsd"},
             Case{"http:///a.xsd", bad + "http:///a.xsd"},
             Case{"http://[crd.gov.pl/a.xsd", bad + "http://[crd.gov.pl/a.xsd"},
             Case{"https://Evil.Example/a.xsd", foreign + "evil.example"},
             Case{"https://schematy.crd.gov.pl/a.xsd", foreign + "schematy.crd.gov.pl"},
             Case{"http://crd.gov.pl:8080/a.xsd", port + "http://crd.gov.pl:8080/a.xsd"},
             Case{"http://crd.gov.pl:99999/a.xsd", port + "http://crd.gov.pl:99999/a.xsd"},
             Case{"http://crd.gov.pl:8o/a.xsd", port + "http://crd.gov.pl:8o/a.xsd"},
             Case{"http://jan@crd.gov.pl/a.xsd", port + "http://jan@crd.gov.pl/a.xsd"},
             Case{"https://jan:haslo@www.gov.pl/a.xsd", port + "https://jan:haslo@www.gov.pl/a.xsd"},
         }) {
        try {
            safe_https(address);
            ADD_FAILURE() << "accepted " << address;
        } catch (const SchemaSetupError& error) {
            EXPECT_EQ(error.what(), message) << address;
        }
    }
}

TEST_F(SchemaDownload, FetchesReferencesOverHttpsAndInstallsTheRewrittenSet) {
    const std::string types = "https://www.gov.pl/attachment/typy.xsd";
    const std::string codes = "https://crd.gov.pl/xml/kody.xsd";
    const std::string countries = "https://crd.gov.pl/xml/kraje.xsd";
    const std::string main_text = schema({"typy.xsd", "http://crd.gov.pl/xml/kody.xsd"});
    const std::string codes_text = schema({"http://crd.gov.pl/xml/kraje.xsd"});
    server.serve(kMain, main_text);
    server.serve(types, schema());
    server.serve(codes, codes_text);
    server.serve(countries, schema({}, "<xs:simpleType name='Kraj'><xs:restriction base='xs:string'/></xs:simpleType>"));

    EXPECT_EQ(download(), destination);

    EXPECT_EQ(progress, (std::vector<std::string>{"Pobieranie schematu 1: www.gov.pl", "Pobieranie schematu 2: www.gov.pl",
                                                  "Pobieranie schematu 3: crd.gov.pl", "Pobieranie schematu 4: crd.gov.pl",
                                                  "Schemat pobrany i sprawdzony. Walidacja wykonywana lokalnie."}));
    EXPECT_EQ(server.requested_urls(), (std::vector<std::string>{kMain, types, codes, countries}));
    EXPECT_EQ(entries(cache), (std::set<std::string>{"main.xsd", "deps", "originals", "manifest.json"}));
    EXPECT_EQ(entries(cache.parent_path()), std::set<std::string>{"xsd_v1-1"});

    // References point to local files: "deps/{h}.xsd" from the main file, "{h}.xsd" within deps.
    const std::string main_copy = read_text(cache / "main.xsd");
    EXPECT_TRUE(main_copy.starts_with("<?xml version='1.0' encoding='UTF-8'?>\n<xs:schema")) << main_copy;
    EXPECT_NE(main_copy.find("schemaLocation=\"" + deps_name(types) + "\""), std::string::npos) << main_copy;
    EXPECT_NE(main_copy.find("schemaLocation=\"" + deps_name(codes) + "\""), std::string::npos) << main_copy;
    const std::string codes_copy = read_text(cache / deps_name(codes));
    EXPECT_NE(codes_copy.find("schemaLocation=\"" + local_file_name(countries) + "\""), std::string::npos);
    EXPECT_EQ(read_text(cache / "originals" / local_file_name(codes)), codes_text);
    EXPECT_EQ(read_text(cache / "originals" / local_file_name(kMain)), main_text);
    EXPECT_EQ(entries(cache / "deps").size(), 3u);
    EXPECT_EQ(entries(cache / "originals").size(), 4u);
    compile_schema(destination);

    auto manifest = model::Json::parse(read_text(cache / "manifest.json"));
    std::vector<std::string> keys;
    for (const auto& item : manifest.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"source", "version", "downloaded_at_utc", "origin", "files"}));
    EXPECT_EQ(manifest["source"], model::OFFICIAL_PAGE);
    EXPECT_EQ(manifest["version"], "JPK_KR_PD(1), XSD v1-1");
    EXPECT_EQ(manifest["origin"], "downloaded");
    const std::string stamp = manifest["downloaded_at_utc"];
    EXPECT_TRUE(stamp.ends_with("+00:00") && stamp[10] == 'T') << stamp;
    const std::vector<std::pair<std::string, std::string>> expected_files = {
        {kMain, "main.xsd"}, {types, deps_name(types)}, {codes, deps_name(codes)}, {countries, deps_name(countries)}};
    ASSERT_EQ(manifest["files"].size(), expected_files.size());
    for (std::size_t i = 0; i < expected_files.size(); ++i) {
        const auto& entry = manifest["files"][i];
        const auto& [url, path] = expected_files[i];
        EXPECT_EQ(entry["url"], url);
        EXPECT_EQ(entry["path"], path);
        EXPECT_EQ(entry["sha256_original"], platform::sha256_hex(read_text(cache / "originals" / local_file_name(url))));
        EXPECT_EQ(entry["sha256_local_copy"], platform::sha256_hex(read_text(cache / path)));
    }
}

TEST_F(SchemaDownload, RefusedReferencesLeaveTheCacheUntouched) {
    install_old_cache();
    struct Case {
        std::string location;
        std::string message;
    };
    for (const auto& [location, message] : {
             Case{"http://crd.gov.pl:8080/a.xsd", "Niestandardowy adres lub port zaleznosci XSD: http://crd.gov.pl:8080/a.xsd"},
             Case{"https://jan@crd.gov.pl/a.xsd", "Niestandardowy adres lub port zaleznosci XSD: https://jan@crd.gov.pl/a.xsd"},
             Case{"https://schemas.example.com/a.xsd",
                  "Zewnetrzny serwer XSD nie znajduje sie na liscie zaufanych: schemas.example.com"},
             Case{"ftp://crd.gov.pl/a.xsd", "Niedozwolony adres zaleznosci XSD: ftp://crd.gov.pl/a.xsd"},
         }) {
        server.serve(kMain, schema({location}));
        EXPECT_EQ(failure(), message);
        expect_old_cache_untouched(location);
    }
    EXPECT_EQ(server.requests_to(kMain), 4);
    EXPECT_EQ(server.requested_urls().size(), 4u);
}

TEST_F(SchemaDownload, FollowsARedirectToAnotherPathOfAnAllowedHostOverHttps) {
    const std::string moved = "https://www.gov.pl/web/kas/jpk_kr_pd.xsd";
    server.redirect(kMain, 302, "http://www.gov.pl/web/kas/jpk_kr_pd.xsd");
    server.serve(moved, schema());

    download();

    EXPECT_EQ(server.requested_urls(), (std::vector<std::string>{kMain, moved}));
    EXPECT_EQ(read_text(cache / "originals" / local_file_name(kMain)), schema());
}

TEST_F(SchemaDownload, RefusedRedirectsAndErrorStatusesGiveTheirMessages) {
    install_old_cache();
    const std::string dependency = "https://crd.gov.pl/xml/a.xsd";
    const std::string unfollowed = "Nie udalo sie pobrac XSD po bezpiecznym przekierowaniu HTTPS.\nAdres: " + kMain +
                                   "\nHTTP 302: Found.\nSprawdz polaczenie z serwerem MF i ponow weryfikacje.";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"back to itself over HTTP", [&] { server.redirect(kMain, 301, "http://www.gov.pl" + kMain.substr(18)); },
         "Serwer przekierowuje adres HTTPS z powrotem na ten sam adres przez HTTP.\nAdres: " + kMain +
             "\nNie pobrano XSD przez niezabezpieczone polaczenie. Sprawdz polaczenie z serwerem MF i ponow "
             "weryfikacje. "},
        {"foreign host", [&] { server.redirect(kMain, 307, "https://pobierz.example.net/jpk.xsd"); },
         "Zewnetrzny serwer XSD nie znajduje sie na liscie zaufanych: pobierz.example.net"},
        {"non-standard port", [&] { server.redirect(kMain, 308, "https://www.gov.pl:8443/jpk.xsd"); },
         "Niestandardowy adres lub port zaleznosci XSD: https://www.gov.pl:8443/jpk.xsd"},
        {"no Location",
         [&] {
             server.on_get(kMain, [](const httplib::Request&, httplib::Response& response) { response.status = 302; });
         },
         unfollowed},
        {"chain too long",
         [&] {
             server.redirect(kMain, 302, "/r/1");
             for (int i = 1; i <= 11; ++i) {
                 server.redirect("https://www.gov.pl/r/" + std::to_string(i), 302, "/r/" + std::to_string(i + 1));
             }
         },
         unfollowed},
        {"404", [&] { server.on_get(kMain, nullptr); }, "Nie mozna pobrac XSD: " + kMain + "\nHTTP 404: Not Found"},
        {"500 of a dependency",
         [&] {
             server.serve(kMain, schema({dependency}));
             server.on_get(dependency, [](const httplib::Request&, httplib::Response& response) { response.status = 500; });
         },
         "Nie mozna pobrac XSD: " + dependency + "\nHTTP 500: Internal Server Error"},
    };
    for (const auto& [name, arrange, message] : cases) {
        arrange();
        EXPECT_EQ(failure(), message) << name;
        expect_old_cache_untouched(name);
    }
    // Ten redirects were followed; the eleventh counted as not followed.
    EXPECT_EQ(server.requests_to("https://www.gov.pl/r/10"), 1);
    EXPECT_EQ(server.requests_to("https://www.gov.pl/r/11"), 0);
}

TEST_F(SchemaDownload, CertificatesThatDoNotVerifyAreReportedAsSuch) {
    const std::string expected_start =
        "Nie mozna zweryfikowac certyfikatu HTTPS podczas pobierania XSD z:\n" + kMain +
        "\n\nProgram korzysta z zaufanych certyfikatow systemu Windows. Sprawdz, czy ten sam adres otwiera sie bez "
        "ostrzezenia w przegladarce Microsoft Edge.\nJesli Edge rowniez zglasza blad certyfikatu, trzeba naprawic "
        "zaufanie certyfikatu w systemie/sieci (np. certyfikat serwera proxy). Nie nalezy wylaczac weryfikacji "
        "SSL.\n\nSzczegoly techniczne: ";
    const auto& certificates = testing::TestCertificates::shared();
    for (const auto* keys : {&certificates.other_host(), &certificates.untrusted()}) {
        HttpsTestServer impostor(*keys);
        impostor.serve(kMain, schema());
        connection = impostor.connection();

        std::string message = failure();

        EXPECT_TRUE(message.starts_with(expected_start)) << message;
        EXPECT_GT(message.size(), expected_start.size()) << "no technical details";
        EXPECT_EQ(impostor.requests_to(kMain), 0);
    }
}

TEST_F(SchemaDownload, ASilentServerEndsInATimeOut) {
    server.on_get(kMain, [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        response.set_content(schema(), "application/xml");
    });
    connection.time_limit = std::chrono::seconds(1);

    std::string message = failure();

    EXPECT_TRUE(message.starts_with("Nie mozna pobrac XSD: " + kMain + "\nTimeoutError: ")) << message;
}

TEST_F(SchemaDownload, AcceptsExactlyTheSizeLimit) {
    auto padded = [](std::size_t size) {
        std::string head = "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><!--";
        std::string tail = "--></xs:schema>";
        return head + std::string(size - head.size() - tail.size(), ' ') + tail;
    };
    server.serve(kMain, padded(model::MAX_XSD_BYTES));
    download();
    EXPECT_EQ(fs::file_size(cache / "originals" / local_file_name(kMain)), 8388608u);

    // One byte more is refused, whether announced by Content-Length or not.
    const std::string too_big = padded(model::MAX_XSD_BYTES + 1);
    server.serve(kMain, too_big);
    EXPECT_EQ(failure(), "Plik XSD przekracza bezpieczny limit 8 MB.");
    server.on_get(kMain, [too_big](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/xml", [too_big](size_t, httplib::DataSink& sink) {
            sink.write(too_big.data(), too_big.size());
            sink.done();
            return true;
        });
    });
    EXPECT_EQ(failure(), "Plik XSD przekracza bezpieczny limit 8 MB.");
}

TEST_F(SchemaDownload, CountsAtMostThirtyFiles) {
    auto serve_set = [&](int dependencies) {
        std::vector<std::string> locations;
        for (int i = 1; i <= dependencies; ++i) {
            locations.push_back("plik" + std::to_string(i) + ".xsd");
            server.serve("https://www.gov.pl/attachment/plik" + std::to_string(i) + ".xsd", schema());
        }
        server.serve(kMain, schema(locations));
    };
    serve_set(29);
    download();
    EXPECT_EQ(progress.size(), 31u);
    EXPECT_EQ(progress[29], "Pobieranie schematu 30: www.gov.pl");
    EXPECT_EQ(entries(cache / "deps").size(), 29u);

    serve_set(30);
    int before = static_cast<int>(server.requested_urls().size());
    EXPECT_EQ(failure(), "Zbyt wiele zaleznosci XSD (limit 30).");
    EXPECT_EQ(static_cast<int>(server.requested_urls().size()) - before, 30);
    EXPECT_EQ(server.requests_to("https://www.gov.pl/attachment/plik30.xsd"), 0);
    EXPECT_EQ(progress.back(), "Pobieranie schematu 30: www.gov.pl");
}

TEST_F(SchemaDownload, FilesReferringToEachOtherAreFetchedOnce) {
    const std::string a = "https://crd.gov.pl/xml/a.xsd";
    const std::string b = "https://crd.gov.pl/xml/b.xsd";
    server.serve(kMain, schema({a, b}));
    server.serve(a, schema({"b.xsd"}));
    server.serve(b, schema({"a.xsd", kMain}));

    download();

    EXPECT_EQ(server.requested_urls(), (std::vector<std::string>{kMain, a, b}));
    EXPECT_EQ(progress.size(), 4u);
    // Both references to b point to the same local file; the one back to the main file to main.xsd.
    EXPECT_NE(read_text(cache / "main.xsd").find(deps_name(b)), std::string::npos);
    EXPECT_NE(read_text(cache / deps_name(a)).find("\"" + local_file_name(b) + "\""), std::string::npos);
    EXPECT_NE(read_text(cache / deps_name(b)).find("schemaLocation=\"../main.xsd\""), std::string::npos);
}

TEST_F(SchemaDownload, DocumentsThatAreNoSafeSchemaAreRefused) {
    install_old_cache();
    const std::string dependency = "https://crd.gov.pl/xml/a.xsd";
    struct Case {
        std::string body;
        std::string message;
    };
    for (const auto& [body, message] : {
             Case{schema({"a.xsd#typy"}), "Schemat XSD importuje sam siebie."},
             Case{"<html><body>Strona</body></html>", "Pobrany dokument nie jest schematem XSD: " + dependency},
             Case{"<schema xmlns='urn:inne'/>", "Pobrany dokument nie jest schematem XSD: " + dependency},
             Case{"<!DOCTYPE xs:schema [<!ENTITY e 'x'>]>" + schema().substr(39), "Schemat z DTD jest niedozwolony."},
         }) {
        server.serve(kMain, schema({dependency}));
        server.serve(dependency, body);
        EXPECT_EQ(failure(), message) << body;
        expect_old_cache_untouched(body);
    }

    server.serve(dependency, "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>");
    std::string message = failure();
    EXPECT_TRUE(message.starts_with("Pobrany plik nie jest prawidlowym XML/XSD: " + dependency + ": ")) << message;
    EXPECT_NE(message.find(", line 1, column "), std::string::npos) << message;
}

TEST_F(SchemaDownload, ASetThatDoesNotCompileLeavesTheCacheUntouched) {
    install_old_cache();
    server.serve(kMain, schema({}, "<xs:element name='a' type='BrakTypu'/>"));

    std::string message = failure();

    EXPECT_TRUE(message.starts_with("Nie mozna skompilowac wybranego XSD")) << message;
    EXPECT_NE(message.find("BrakTypu"), std::string::npos) << message;
    expect_old_cache_untouched("compile");
}

TEST_F(SchemaDownload, ReplacesAFormerCacheAndItsLeftoversWhole) {
    install_old_cache();
    fs::create_directories(cache.parent_path() / "xsd_v1-1-nowy");
    fs::create_directories(cache.parent_path() / "xsd_v1-1-poprzedni" / "deps");
    server.serve(kMain, schema());

    download();

    EXPECT_EQ(entries(cache), (std::set<std::string>{"main.xsd", "originals", "manifest.json"}));
    EXPECT_EQ(entries(cache.parent_path()), std::set<std::string>{"xsd_v1-1"});
}

TEST_F(SchemaDownload, FetchFunctionFailuresBecomeMessages) {
    auto with_fetch = [&](SchemaFetch fetch) -> std::string {
        try {
            download_official_schema({}, destination, fetch);
        } catch (const SchemaSetupError& error) {
            return error.what();
        }
        return "no failure";
    };
    EXPECT_EQ(with_fetch([](const std::string&) -> std::string { throw std::runtime_error("gniazdo zamkniete"); }),
              "Nie mozna pobrac XSD: " + kMain + "\ngniazdo zamkniete");
    EXPECT_EQ(with_fetch([](const std::string&) -> std::string { throw SchemaSetupError("wlasny komunikat"); }),
              "wlasny komunikat");
    // The same checks hold for whatever a fetch function returns.
    EXPECT_EQ(with_fetch([](const std::string&) { return std::string(model::MAX_XSD_BYTES + 1, ' '); }),
              "Pobrany schemat jest zbyt duzy.");
}

TEST(SchemaDownloadInstall, AFailedRenameRestoresThePreviousCache) {
    testing::TempFolder folder;
    const auto cache = folder.path() / "xsd_v1-1";
    folder.write("xsd_v1-1/main.xsd", "stary");
    folder.write("jpk-xsd-1/main.xsd", "nowy");
    auto refuse_new_cache = [&](const fs::path& from, const fs::path& to) {
        if (to == cache && from.filename().string().starts_with("xsd_v1-1-nowy-")) {
            throw fs::filesystem_error("rename", from, to, std::make_error_code(std::errc::permission_denied));
        }
        fs::rename(from, to);
    };

    EXPECT_THROW(install_schema_folder(folder.path() / "jpk-xsd-1", cache, refuse_new_cache), fs::filesystem_error);

    EXPECT_EQ(read_text(cache / "main.xsd"), "stary");
    EXPECT_EQ(entries(folder.path()), (std::set<std::string>{"xsd_v1-1", "jpk-xsd-1"}));

    install_schema_folder(folder.path() / "jpk-xsd-1", cache);
    EXPECT_EQ(read_text(cache / "main.xsd"), "nowy");
    EXPECT_EQ(entries(folder.path()), (std::set<std::string>{"xsd_v1-1", "jpk-xsd-1"}));
}

// The cache holds the five files under their official addresses with the Ministry's
// SHA-256, main file first, and the valid example validates against it while a bad NIP,
// tax mark or tax-office code does not.
void expect_official_cache(const fs::path& destination, testing::TempFolder& folder) {
    const fs::path cache = destination.parent_path();
    auto manifest = model::Json::parse(read_text(cache / "manifest.json"));
    const auto& official = testing::official_schema_files();
    ASSERT_EQ(manifest["files"].size(), official.size());
    for (std::size_t i = 0; i < official.size(); ++i) {
        EXPECT_EQ(manifest["files"][i]["url"], official[i].url);
        EXPECT_EQ(manifest["files"][i]["sha256_original"], official[i].sha256) << official[i].url;
        EXPECT_EQ(platform::sha256_file(cache / "originals" / local_file_name(official[i].url)), official[i].sha256);
    }
    const std::string main = read_text(cache / "main.xsd");
    EXPECT_EQ(main.find("schemaLocation=\"http"), std::string::npos);
    EXPECT_NE(main.find("schemaLocation=\"deps/"), std::string::npos);

    const std::string sample = testing::valid_sample();
    auto valid = pipeline::validate_file(folder.write("poprawny.xml", sample), destination);
    EXPECT_EQ(valid.xsd_valid, true) << (valid.issues.empty() ? "" : valid.issues[0].message);
    EXPECT_EQ(valid.status(), model::Status::ok);
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"<etd:NIP>6772314807", "<etd:NIP>0772314807"},
             {"<tns:S_12_3>PD4</tns:S_12_3>", "<tns:S_12_3>PD9</tns:S_12_3>"},
             {"<tns:KodUrzedu>1228</tns:KodUrzedu>", "<tns:KodUrzedu>9999</tns:KodUrzedu>"}}) {
        auto invalid = pipeline::validate_file(folder.write("zly.xml", testing::replace_once(sample, from, to)), destination);
        EXPECT_EQ(invalid.xsd_valid, false) << to;
    }
}

TEST_F(SchemaDownload, InstallsThePublishedSetAndValidatesTheExampleAgainstTheCache) {
    testing::serve_official_schema(server);

    download();

    EXPECT_EQ(progress, (std::vector<std::string>{"Pobieranie schematu 1: www.gov.pl", "Pobieranie schematu 2: crd.gov.pl",
                                                  "Pobieranie schematu 3: crd.gov.pl", "Pobieranie schematu 4: crd.gov.pl",
                                                  "Pobieranie schematu 5: crd.gov.pl",
                                                  "Schemat pobrany i sprawdzony. Walidacja wykonywana lokalnie."}));
    expect_official_cache(destination, folder);
}

TEST_F(SchemaDownload, BundledSetInstallsLikeADownloadAndRefusesChangedFiles) {
    install_bundled_schema(destination, VELTRONA_SCHEMA_DIR);
    expect_official_cache(destination, folder);

    // A bundled file with other bytes than the Ministry's is refused; the cache stays.
    const auto before = read_text(cache / "manifest.json");
    const fs::path copy = folder.path() / "kopia";
    fs::copy(VELTRONA_SCHEMA_DIR, copy, fs::copy_options::recursive);
    const fs::path offices = copy / "official" / "KodyUrzedowSkarbowych_v8-0E.xsd";
    fs::permissions(offices, fs::perms::owner_write, fs::perm_options::add);
    testing::write_text(offices, testing::replace_once(read_text(offices), "1228", "1229"));
    try {
        install_bundled_schema(destination, copy);
        ADD_FAILURE() << "a changed bundled file was installed";
    } catch (const SchemaSetupError& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("Wbudowany plik schematu zostal zmieniony")) << error.what();
    }
    fs::remove(copy / "official" / "StrukturyDanych_v10-0E.xsd");
    EXPECT_THROW(install_bundled_schema(destination, copy), SchemaSetupError);
    EXPECT_EQ(read_text(cache / "manifest.json"), before);
}

}  // namespace
}  // namespace veltrona::schema_setup
