// The update manifest rules case by case, and the check against a real HTTPS server.
#include "updates/update_check.h"
#include "support/https_server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <set>
#include <thread>

namespace veltrona::updates {
namespace {

using nlohmann::json;
using testing::HttpsTestServer;

// Checks how an update manifest is judged, first as plain text and then fetched over HTTPS. The
// manifest tests take the valid sample from offered(), alter it through manifest_with() and hand
// the text straight to parse_update_manifest(). That call yields an update, yields nothing when
// the installed version is not older, or throws UpdateCheckError, whose Polish text the tests
// compare word for word. The server tests put the same sample on a local HTTPS server at kFeed and
// run check_for_update() through that server's connection, so transport failures are tried there
// and field rules here.
const std::string kFeed(UPDATE_FEED_URL);

// This sample must stay acceptable and newer than 3.0.2. The refusal cases change it one field at
// a time, so a second broken field here could raise its own message and hide the rule under test.
json offered() {
    return {{"productCode", "NX-VLT-01"},
            {"version", "3.1.0"},
            {"downloadUrl", "https://pliki.veltrona.pl/Veltrona-3.1.0.zip"},
            {"releaseNotes", "Nowe kontrole RPD."},
            {"publishedAt", "2025-03-01"},
            {"sha256", std::string(64, 'a')}};
}

// Starts from a new sample on each call, so a change made for one case cannot leak into the next.
// The json library's dump() throws on text that is not valid UTF-8, which is why the case with
// broken bytes is written out as raw text instead.
std::string manifest_with(const std::function<void(json&)>& change) {
    json manifest = offered();
    change(manifest);
    return manifest.dump();
}

// A manifest of exactly `size` bytes: blanks after the JSON text.
std::string padded(const std::string& text, std::size_t size) { return text + std::string(size - text.size(), ' '); }

// Turns the outcome into a string so that a table can compare it. The parsed result is dropped, so
// "no failure" covers both an offered update and no update; another exception type would escape
// and fail the test.
std::string failure_of(const std::string& raw, std::string_view current = "3.0.2") {
    try {
        parse_update_manifest(raw, current);
    } catch (const UpdateCheckError& error) {
        return error.what();
    }
    return "no failure";
}

TEST(UpdateCheckManifest, RefusesManifestsThatBreakARule) {
    struct Case {
        std::string raw;
        std::string message;
    };
    // The parser has its own size message, different from the one for a download that is too big.
    // 65537 bytes are refused here, and 65536 are accepted in AcceptsValuesAtTheirLimits.
    const std::string size = "Informacja o aktualizacjach ma nieprawidłowy rozmiar.";
    const std::string not_json = "Serwer nie zwrócił poprawnego pliku JSON.";
    const std::string product = "Dane aktualizacji dotyczą innego produktu.";
    const std::string version = "Serwer podał nieprawidłowy numer wersji.";
    // A part may go up to 999999, which the next test accepts; 1000000 is refused as the first or
    // the second part.
    const std::string too_big = "Serwer podał zbyt duży numer wersji.";
    const std::string missing_url = "Brakuje poprawnego adresu pobierania.";
    // Covers addresses that cannot be read properly: blanks and control characters, port 65536, a
    // port with a letter, an unclosed bracket.
    const std::string bad_url = "Nieprawidłowy adres pobierania.";
    // Wider than its wording: besides plain http it answers for a user name before the host, even
    // an empty one, for a fragment, for port 0 and for missing slashes.
    const std::string not_https = "Adres pobierania musi używać HTTPS.";
    // The limit of 3500 characters applies to the finished text, not to the items. Two items of
    // 1749 make 3498, but the bullets, their spaces and the line break add 5, so 3503 is refused.
    const std::string notes = "Nieprawidłowy opis zmian w aktualizacji.";
    // The value is limited in length, not read as a calendar date: 31 characters fail, while
    // thirty nines pass in a later test.
    const std::string date = "Nieprawidłowa data aktualizacji.";
    const std::string sha = "Brak prawidłowej sumy SHA-256 pliku ZIP w manifeście.";
    // The value keeps its JSON type, so a case can put a number, null or an array where a string
    // belongs.
    auto set = [](const char* key, json value) {
        return manifest_with([&](json& manifest) { manifest[key] = value; });
    };
    // Removing a key is not the same as setting it to null: notes and date may be missing, as a
    // later test shows, yet null is refused for both.
    auto without = [](const char* key) { return manifest_with([&](json& manifest) { manifest.erase(key); }); };
    // Three rows near the top need care. One byte order mark is allowed, so two are used to break
    // the JSON. An array is valid JSON but holds no product code at its top level, and so gets the
    // product message.
    const std::vector<Case> cases = {
        {padded(offered().dump(), 65537), size},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" + offered().dump(), not_json},
        {R"({"productCode": "NX-VLT-01", "version": "3.1.0", "releaseNotes": ")" "\xFF\xFE" R"("})", not_json},
        {"productCode=NX-VLT-01", not_json},
        {"[" + offered().dump() + "]", product},
        {set("productCode", "NX-VLT-02"), product},
        {set("productCode", 1), product},
        {without("productCode"), product},
        {set("version", "3"), version},
        {set("version", "3.1-beta"), version},
        {set("version", "3.0.2.1.7"), version},
        {set("version", "3..1"), version},
        {set("version", " 3.1"), version},
        {set("version", "\xEF\xBC\x93.1"), version},  // a full-width digit three
        {set("version", 3.1), version},
        {without("version"), version},
        {set("version", "3.1000000"), too_big},
        {set("version", "1000000.0"), too_big},
        {set("downloadUrl", "http://pliki.veltrona.pl/a.zip"), not_https},
        {set("downloadUrl", "https://jan@pliki.veltrona.pl/a.zip"), not_https},
        {set("downloadUrl", "https://@pliki.veltrona.pl/a.zip"), not_https},
        {set("downloadUrl", "https://pliki.veltrona.pl/a.zip#v"), not_https},
        {set("downloadUrl", "https://pliki.veltrona.pl:0/a.zip"), not_https},
        {set("downloadUrl", "https:pliki.veltrona.pl/a.zip"), not_https},
        {set("downloadUrl", "https://pliki.veltrona.pl/a b.zip"), bad_url},
        {set("downloadUrl", "https://pliki.veltrona.pl/a\t.zip"), bad_url},
        {set("downloadUrl", "https://pliki.veltrona.pl/a\x7F.zip"), bad_url},
        {set("downloadUrl", "https://pliki.veltrona.pl:65536/a.zip"), bad_url},
        {set("downloadUrl", "https://pliki.veltrona.pl:44x/a.zip"), bad_url},
        {set("downloadUrl", "https://[::1/a.zip"), bad_url},
        {set("downloadUrl", "https://pliki.veltrona.pl/" + std::string(2049 - 26, 'a')), missing_url},
        {set("downloadUrl", ""), missing_url},
        {set("downloadUrl", 42), missing_url},
        {without("downloadUrl"), missing_url},
        {set("releaseNotes", json::array({"a", 1})), notes},
        {set("releaseNotes", nullptr), notes},
        {set("releaseNotes", 7), notes},
        {set("releaseNotes", json::object()), notes},
        {set("releaseNotes", std::string(3501, 'n')), notes},
        {set("releaseNotes", json::array({std::string(1749, 'n'), std::string(1749, 'n')})), notes},
        {set("publishedAt", std::string(31, '1')), date},
        {set("publishedAt", 20250301), date},
        {set("publishedAt", nullptr), date},
        {set("sha256", std::string(63, 'a')), sha},
        {set("sha256", std::string(64, 'g')), sha},
        {set("sha256", 1), sha},
        {without("sha256"), sha},
        // The address, notes and date rules hold also when nothing newer is offered.
        {manifest_with([](json& m) { m["version"] = "3.0.2"; m["downloadUrl"] = "http://pliki.veltrona.pl/a.zip"; }),
         not_https},
        {manifest_with([](json& m) { m["version"] = "2.0"; m["releaseNotes"] = nullptr; }), notes},
        {manifest_with([](json& m) { m["version"] = "2.0"; m["publishedAt"] = std::string(31, '1'); }), date},
    };
    // Output is cut to 200 bytes because one of the manifests is over 64 KB long.
    for (const auto& [raw, message] : cases) {
        EXPECT_EQ(failure_of(raw), message) << raw.substr(0, 200);
    }
    EXPECT_EQ(failure_of(offered().dump(), "3.0"), "no failure");
    // The installed version obeys the same format rule and gives the same message, although the
    // fault is then not in the manifest.
    EXPECT_EQ(failure_of(offered().dump(), "wersja 3"), version);
}

TEST(UpdateCheckManifest, OffersOnlyANewerVersion) {
    struct Case {
        const char* offered;
        const char* current;
        bool newer;
    };
    for (const auto& [offered_version, current, newer] : {
             Case{"3.0.2", "3.0.2", false},
             Case{"3.0.2.0", "3.0.2", false},
             Case{"03.000.2", "3.0.2", false},
             Case{"2.9.99", "3.0.2", false},
             Case{"3.0.10", "3.0.2", true},
             Case{"3.10", "3.9", true},
             Case{"3.0.2.1", "3.0.2", true},
             Case{"999999.0", "3.0.2", true},
         }) {
        // Without "sha256": only an offered update needs it.
        auto raw = manifest_with([&](json& m) {
            m["version"] = offered_version;
            if (!newer) m.erase("sha256");
        });
        // For the older and equal versions this must return empty without throwing, even though
        // their hash has been removed.
        auto info = parse_update_manifest(raw, current);
        EXPECT_EQ(info.has_value(), newer) << offered_version << " against " << current;
        if (info) {
            EXPECT_EQ(info->latest_version, offered_version);
        }
    }
}

// Shows what is tidied and what is kept. A single byte order mark is skipped, list items become
// bulleted lines without trailing blanks, and the hash is put in lower case. The address keeps its
// capitals, port and query, and the unknown key is ignored.
TEST(UpdateCheckManifest, FillsTheOfferedUpdate) {
    auto raw = "\xEF\xBB\xBF" + manifest_with([](json& m) {
        m["version"] = "3.1";
        m["releaseNotes"] = json::array({"Nowe kontrole", "Poprawki  "});
        m["sha256"] = std::string(32, 'A') + std::string(32, 'b');
        m["publishedAt"] = std::string(30, '9');
        m["downloadUrl"] = "https://Pliki.Veltrona.pl:8443/a.zip?v=3.1";
        m["inne"] = {1, 2};
    });

    auto info = parse_update_manifest(raw);

    ASSERT_TRUE(info.has_value());
    // No installed version was passed above, so this is the parser's default and has to move
    // together with it.
    EXPECT_EQ(info->current_version, "3.0.2");
    EXPECT_EQ(info->latest_version, "3.1");
    EXPECT_EQ(info->download_url, "https://Pliki.Veltrona.pl:8443/a.zip?v=3.1");
    EXPECT_EQ(info->release_notes, "• Nowe kontrole\n• Poprawki");
    EXPECT_EQ(info->published_at, std::string(30, '9'));
    EXPECT_EQ(info->sha256, std::string(32, 'a') + std::string(32, 'b'));
}

// The accepting side of the limits in the refusal table. Notes that are missing or made of blanks
// alone, including a no-break space, are replaced by a fixed sentence rather than left empty.
TEST(UpdateCheckManifest, AcceptsValuesAtTheirLimits) {
    struct Case {
        const char* name;
        std::string raw;
        std::string notes;
    };
    // Each of these letters takes two bytes in UTF-8, so the text is 7000 bytes but 3500
    // characters. It passes only if the limit counts characters.
    const std::string polish_notes = [] {
        std::string text;
        for (int i = 0; i < 3500; ++i) text += "ą";
        return text;
    }();
    for (const auto& [name, raw, notes] : {
             Case{"65536 bytes", padded(offered().dump(), 65536), "Nowe kontrole RPD."},
             Case{"notes of blanks", manifest_with([](json& m) { m["releaseNotes"] = " \t\xC2\xA0\n"; }), "Brak opisu zmian."},
             Case{"no notes", manifest_with([](json& m) { m.erase("releaseNotes"); }), "Brak opisu zmian."},
             Case{"3500 characters", manifest_with([&](json& m) { m["releaseNotes"] = polish_notes; }), polish_notes},
             Case{"2048-character address",
                  manifest_with([](json& m) { m["downloadUrl"] = "https://pliki.veltrona.pl/" + std::string(2048 - 26, 'a'); }),
                  "Nowe kontrole RPD."},
             Case{"no date", manifest_with([](json& m) { m.erase("publishedAt"); }), "Nowe kontrole RPD."},
         }) {
        auto info = parse_update_manifest(raw);
        // Must be an ASSERT, since the next line dereferences the result.
        ASSERT_TRUE(info.has_value()) << name;
        EXPECT_EQ(info->release_notes, notes) << name;
    }
}

class UpdateCheckServer : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so handlers and request counts start afresh.
    HttpsTestServer server;

    // The server-side twin of failure_of(): the installed version is fixed at 3.0.2, and the
    // connection is a parameter so that tests can pass an altered one.
    std::string check_failure(const platform::HttpsConnection& connection, const std::string& feed = kFeed) {
        try {
            check_for_update("3.0.2", feed, connection);
        } catch (const UpdateCheckError& error) {
            return error.what();
        }
        return "no failure";
    }
};

TEST_F(UpdateCheckServer, FetchesTheManifestWithExactlyTheRequestHeaders) {
    server.serve(kFeed, offered().dump(), "application/json");

    // Uses the application's own constants, so the version in the expected User-Agent below must
    // follow APP_VERSION.
    auto info = check_for_update(model::APP_VERSION, UPDATE_FEED_URL, server.connection());

    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->latest_version, "3.1.0");
    auto headers = server.last_headers(kFeed);
    std::set<std::string> names;
    for (const auto& [name, value] : headers) {
        // The server library adds the connection's addresses as pseudo-headers.
        if (!name.starts_with("REMOTE_") && !name.starts_with("LOCAL_")) names.insert(name);
    }
    // Comparing the whole set makes an extra header fail as surely as a missing one.
    EXPECT_EQ(names, (std::set<std::string>{"Accept", "Cache-Control", "Host", "User-Agent"}));
    EXPECT_EQ(headers.find("Accept")->second, "application/json");
    EXPECT_EQ(headers.find("User-Agent")->second, "MIRVANO-JPK-KR-PD/3.0.2");
    EXPECT_EQ(headers.find("Cache-Control")->second, "no-cache");
}

TEST_F(UpdateCheckServer, RedirectsAndErrorStatusesEndTheCheck) {
    const std::string moved = "https://aktualizacje.veltrona.pl/updates/nowy.json";
    // The redirect target holds a good manifest, so a client that followed the redirect would
    // succeed and show up as "no failure".
    server.serve(moved, offered().dump());
    for (int status : {301, 302, 307, 404, 500}) {
        if (status < 400) {
            server.redirect(kFeed, status, moved);
        } else {
            server.on_get(kFeed, [status](const httplib::Request&, httplib::Response& response) { response.status = status; });
        }
        EXPECT_EQ(check_failure(server.connection()),
                  "Nie udało się sprawdzić aktualizacji (HTTP " + std::to_string(status) + ").");
    }
    // Proves that the new address was not even asked, which the messages alone would not show.
    EXPECT_EQ(server.requests_to(moved), 0);
}

// The download is limited before parsing, as the message shows: it is not the parser's size
// message, though the same 65537 bytes would break that rule too.
TEST_F(UpdateCheckServer, AManifestAboveTheLimitIsRefusedWithOrWithoutItsLength) {
    const std::string too_big = padded(offered().dump(), 65537);
    server.serve(kFeed, too_big);
    EXPECT_EQ(check_failure(server.connection()), "Plik aktualizacji jest zbyt duży.");
    // A chunked answer carries no Content-Length, so its size is known only by counting the bytes
    // as they arrive. The text is captured by value because the server is a fixture member and
    // outlives this function's locals.
    server.on_get(kFeed, [too_big](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/json", [too_big](size_t, httplib::DataSink& sink) {
            sink.write(too_big.data(), too_big.size());
            sink.done();
            return true;
        });
    });
    EXPECT_EQ(check_failure(server.connection()), "Plik aktualizacji jest zbyt duży.");

    // Exactly 65536 bytes still pass, so the download limit and the parser's limit agree.
    server.serve(kFeed, padded(offered().dump(), 65536));
    EXPECT_TRUE(check_for_update("3.0.2", kFeed, server.connection()).has_value());
}

TEST_F(UpdateCheckServer, UnreachableOrUntrustedServersGiveOneMessage) {
    const std::string message = "Nie można połączyć się z serwerem aktualizacji przez HTTPS.";
    const auto& certificates = testing::TestCertificates::shared();
    // One key pair has an issuer that is not trusted, the other belongs to another host; both must
    // fail alike.
    for (const auto* keys : {&certificates.untrusted(), &certificates.other_host()}) {
        HttpsTestServer impostor(*keys);
        impostor.serve(kFeed, offered().dump());
        EXPECT_EQ(check_failure(impostor.connection()), message);
        // The connection has to break in the TLS handshake, before any request is sent.
        EXPECT_EQ(impostor.requests_to(kFeed), 0);
    }

    server.on_get(kFeed, [](const httplib::Request&, httplib::Response& response) {
        // The answer takes 2.5 seconds against the limit of 1 second set below, leaving room for a
        // slow test machine.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        response.set_content(offered().dump(), "application/json");
    });
    auto slow = server.connection();
    slow.time_limit = std::chrono::seconds(1);
    EXPECT_EQ(check_failure(slow), message);

    // A separate copy is altered, so the shortened time limit above plays no part in this failure.
    auto closed = server.connection();
    closed.loopback_ports["aktualizacje.veltrona.pl"] = 1;
    EXPECT_EQ(check_failure(closed), message);
}

TEST_F(UpdateCheckServer, TheFeedAddressMustBeHttps) {
    EXPECT_EQ(check_failure(server.connection(), "http://aktualizacje.veltrona.pl/updates/veltrona.json"),
              "Adres manifestu aktualizacji musi używać HTTPS.");
    EXPECT_EQ(check_failure(server.connection(), ""), "Brakuje poprawnego adresu manifestu aktualizacji.");
    EXPECT_EQ(check_failure(server.connection(), "https://aktualizacje.veltrona.pl/a b.json"),
              "Nieprawidłowy adres manifestu aktualizacji.");
    // All three addresses are refused before anything is sent to the server.
    EXPECT_TRUE(server.requested_urls().empty());
}

}  // namespace
}  // namespace veltrona::updates
