// The terminal run's schema download, driven through its entry point against a loopback
// HTTPS server that stands in for the official hosts.
#include "model/constants.h"
#include "model/result.h"
#include "schema_setup/schema.h"
#include "support/files.h"
#include "support/https_server.h"
#include "support/official_schema.h"
#include "validator/cli.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>

namespace veltrona::validator {
namespace {

using testing::HttpsTestServer;

// Points the per-user folder into a temporary folder for the test's duration.
class LocalAppData {
public:
    // The old value is copied into a string before setenv runs, because the pointer getenv returns
    // need not stay valid once the variable changes.
    explicit LocalAppData(const std::filesystem::path& folder) {
        if (const char* old = std::getenv("LOCALAPPDATA")) previous_ = old;
        ::setenv("LOCALAPPDATA", folder.c_str(), 1);
    }
    // Puts back exactly what the constructor found. A variable that was unset is removed again
    // instead of being left as an empty string, so later tests in the same process see the
    // environment they would have seen without this one.
    ~LocalAppData() {
        if (previous_) ::setenv("LOCALAPPDATA", previous_->c_str(), 1);
        else ::unsetenv("LOCALAPPDATA");
    }

private:
    // Empty means LOCALAPPDATA was not set at all, which is different from set to an empty text.
    std::optional<std::string> previous_;
};

// Gives each test its own temporary per-user folder, local server and output streams. The member
// order matters: folder must exist before appdata points into it, server before fetch takes its
// connection, and appdata before cache asks for the default path. Destruction runs backwards, so
// the variable is restored before the temporary folder goes.
class TerminalDownload : public ::testing::Test {
protected:
    testing::TempFolder folder;
    LocalAppData appdata{folder.path() / "appdata"};
    HttpsTestServer server;
    schema_setup::SchemaFetch fetch = schema_setup::https_schema_fetch(server.connection());
    std::ostringstream out, err;
    // Computed once, after appdata has redirected LOCALAPPDATA. Moved above appdata, it would be
    // worked out from the real environment of whoever runs the tests.
    std::filesystem::path cache = schema_setup::default_schema_path();

    // The official set shipped with the program; a missing folder stands for a broken installation.
    std::filesystem::path bundled = VELTRONA_SCHEMA_DIR;

    // Reads bundled at the moment of the call, so a test can point it elsewhere first. The streams
    // are shared by all runs of one test and keep growing until the test empties them; a test that
    // judges a second run alone clears them or calls cli with its own.
    int run(const CliOptions& options) { return cli(options, out, err, fetch, bundled); }
};

TEST_F(TerminalDownload, DownloadAloneSavesTheSchemaAndPrintsItsProgress) {
    testing::serve_official_schema(server);
    CliOptions options;
    options.download_xsd = true;
    EXPECT_EQ(run(options), 0) << err.str();
    EXPECT_EQ(out.str(),
              "Pobieranie schematu z Ministerstwa Finansow (bez wysylania danych uzytkownika)...\n"
              "Pobieranie schematu 1: www.gov.pl\n"
              "Pobieranie schematu 2: crd.gov.pl\n"
              "Pobieranie schematu 3: crd.gov.pl\n"
              "Pobieranie schematu 4: crd.gov.pl\n"
              "Pobieranie schematu 5: crd.gov.pl\n"
              "Schemat pobrany i sprawdzony. Walidacja wykonywana lokalnie.\n"
              "Zapisano schemat: " + cache.string() + "\n");
    EXPECT_TRUE(err.str().empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(cache));
}

// The options name no schema and the per-user folder starts empty, so the run has to fetch the set
// before it can validate the sample.
TEST_F(TerminalDownload, MissingDefaultSchemaIsDownloadedBeforeValidating) {
    testing::serve_official_schema(server);
    CliOptions options;
    options.xml = {folder.write("poprawny.xml", testing::valid_sample()).string()};
    options.out = (folder.path() / "raport.html").string();
    EXPECT_EQ(run(options), 0) << err.str();
    EXPECT_TRUE(out.str().starts_with("Schemat nie istnieje lokalnie. Pobieram XSD z oficjalnej strony MF...\n"
                                      "Pobieranie schematu 1: www.gov.pl\n"))
        << out.str();
    EXPECT_NE(out.str().find("OK            poprawny.xml  |  XSD=True  bledy=0 ostrzezenia=0\n"), std::string::npos);

    // A second run finds the cache and fetches nothing.
    std::ostringstream again_out, again_err;
    // Fresh streams keep the first run's "Pobieram" line out of the search below.
    EXPECT_EQ(cli(options, again_out, again_err, fetch, bundled), 0);
    EXPECT_EQ(again_out.str().find("Pobieram"), std::string::npos);
    // The count covers both runs, so 1 means that the second one did not ask for the main schema
    // again.
    EXPECT_EQ(server.requests_to(std::string(model::OFFICIAL_XSD)), 1);
}

// A download the program started by itself may fail without failing the run: status 0, an empty
// error stream, and the reason told on the normal output together with the switch to the shipped
// set.
TEST_F(TerminalDownload, FailedAutomaticDownloadInstallsTheBundledOfficialSet) {
    // Nothing is served: the official address answers 404, as offline or behind a refused redirect.
    CliOptions automatic;
    automatic.xml = {folder.write("poprawny.xml", testing::valid_sample()).string()};
    automatic.out = (folder.path() / "raport.html").string();
    EXPECT_EQ(run(automatic), 0) << err.str();
    EXPECT_TRUE(err.str().empty()) << err.str();
    const std::string text = out.str();
    // Starts with a semicolon because it continues the sentence that gives the reason for the
    // failed download.
    const std::string notice = "; uzyto wbudowanego oficjalnego schematu MF w wersji 1-1, odswiez go opcja --download-xsd.\n";
    EXPECT_NE(text.find("\nNie udalo sie pobrac schematu (Nie mozna pobrac XSD: " + std::string(model::OFFICIAL_XSD)), std::string::npos)
        << text;
    EXPECT_NE(text.find(notice), std::string::npos) << text;
    EXPECT_NE(text.find("OK            poprawny.xml  |  XSD=True"), std::string::npos) << text;
    // The manifest beside the cached schema shows that the shipped set was really installed in the
    // per-user folder, not just used in place: its first entry must carry the checksum of the
    // first official file.
    auto manifest = model::Json::parse(testing::read_text(cache.parent_path() / "manifest.json"));
    EXPECT_EQ(manifest["files"][0]["sha256_original"], testing::official_schema_files()[0].sha256);

    // The next run finds the installed set and neither downloads nor falls back again.
    std::ostringstream again_out, again_err;
    EXPECT_EQ(cli(automatic, again_out, again_err, fetch, bundled), 0);
    EXPECT_EQ(again_out.str().find("Pobieram"), std::string::npos);
    EXPECT_EQ(again_out.str().find("wbudowanego"), std::string::npos);
}

TEST_F(TerminalDownload, FailedDownloadsWithoutABundledSetEndWithStatusTwo) {
    // Takes effect because run() passes the member's current value; nothing exists at this path,
    // so the fallback has no source.
    bundled = folder.path() / "brak";
    CliOptions automatic;
    automatic.xml = {folder.write("poprawny.xml", testing::valid_sample()).string()};
    EXPECT_EQ(run(automatic), 2);
    const std::string text = err.str();
    // The message is checked in three parts, the download failure first, then the absent shipped
    // file, then the hint about --xsd, so the system-dependent text in between stays free.
    EXPECT_TRUE(text.starts_with("BLAD: Nie mozna pobrac XSD: ")) << text;
    EXPECT_NE(text.find("\nBrak wbudowanego pliku schematu: "), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\nMozesz podac --xsd PLIK.xsd po pobraniu schematu.\n")) << text;
    EXPECT_EQ(out.str().find("poprawny.xml"), std::string::npos);  // nothing validated
    EXPECT_FALSE(std::filesystem::exists(cache));
}

// A download the user asked for must not be quietly replaced by the shipped set. bundled still
// points at the real one here, so only the explicit option makes the difference from the automatic
// case, which ends with status 0.
TEST_F(TerminalDownload, FailedExplicitDownloadStaysAnErrorWithABundledSetAtHand) {
    CliOptions asked;
    asked.download_xsd = true;
    EXPECT_EQ(run(asked), 2);
    const std::string text = err.str();
    EXPECT_TRUE(text.starts_with("BLAD: Nie mozna pobrac XSD: ")) << text;
    // Two line ends mean two lines: no third one about the shipped set, as there is when the
    // fallback was tried and failed.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    EXPECT_EQ(out.str().find("wbudowanego"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(cache));
}

// Every usage error is found before the program reaches the network or writes anything: the
// official hosts (served here) see no request, no schema is installed and no report written.
TEST_F(TerminalDownload, UsageErrorsComeBeforeAnyDownloadOrWrite) {
    // The schema is served on purpose: a download started too early would succeed and leave both a
    // request and a cache folder to be noticed.
    testing::serve_official_schema(server);
    const std::string valid = folder.write("poprawny.xml", testing::valid_sample()).string();
    const std::string report = (folder.path() / "raport.html").string();
    struct Case {
        const char* name;
        std::function<void(CliOptions&)> change;
        const char* error;  // the start of the line on the error stream
    };
    // The lambdas run inside the loop, not while the table is built, so rpd.csv is written only
    // when its own case comes up.
    const Case cases[] = {
        {"tolerance that is no number", [](CliOptions& o) { o.tolerance = "abc"; }, "BLAD PARAMETROW KONTROLI: "},
        {"missing map of tax marks",
         [&](CliOptions& o) { o.pd_map = (folder.path() / "brak_mapy.csv").string(); }, "BLAD PARAMETROW KONTROLI: "},
        {"control file that is not CSV",
         [&](CliOptions& o) { o.rpd_expected = folder.write("rpd.csv", "K_1;\x01\n").string(); },
         "BLAD PARAMETROW KONTROLI: "},
        {"JSON result over the checked file", [&](CliOptions& o) { o.json = valid; }, "Nie można zapisać wyniku JSON"},
        {"missing folder", [&](CliOptions& o) { o.folders = {(folder.path() / "brak").string()}; },
         "Nie znaleziono folderu: "},
        {"correction compared with itself",
         [&](CliOptions& o) {
             // The extra "." makes the two paths differ as text while they name one file, so
             // comparing the strings alone would not catch it.
             o.compare_original = valid;
             o.compare_correction = (folder.path() / "." / "poprawny.xml").string();
         },
         "Plik pierwotny i korekta to ten sam plik: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The error text is matched from its start, so a message left over from the previous case
        // would hide the new one. The options are rebuilt for each case for the same reason: one
        // case's change must not reach the next.
        out.str("");
        err.str("");
        CliOptions options;
        options.xml = {valid};
        options.out = report;
        c.change(options);
        EXPECT_EQ(run(options), 2) << out.str();
        EXPECT_TRUE(err.str().starts_with(c.error)) << err.str();
        EXPECT_EQ(server.requested_urls(), std::vector<std::string>{});
        // Looks at the folder and not just the schema file, so even a half-started installation
        // would show.
        EXPECT_FALSE(std::filesystem::exists(cache.parent_path()));
        EXPECT_FALSE(std::filesystem::exists(report));
    }
}

// Offline, no connection is made: a missing per-user set is replaced by the shipped one and
// the JSON result says so; the set downloaded later says it was downloaded, and when.
TEST_F(TerminalDownload, OfflineNeverConnectsAndTheResultTellsWhereTheSchemaCameFrom) {
    testing::serve_official_schema(server);
    const std::string valid = folder.write("poprawny.xml", testing::valid_sample()).string();
    const std::string json = (folder.path() / "wynik.json").string();
    // Reads the file anew on each call, so it describes the latest run that wrote the JSON result.
    auto schema_of_result = [&] { return model::Json::parse(testing::read_text(json))["schema"]; };

    CliOptions options;
    options.xml = {valid};
    options.out = (folder.path() / "raport.html").string();
    options.json = json;
    options.offline = true;
    EXPECT_EQ(run(options), 0) << err.str();
    EXPECT_NE(out.str().find("Bez sieci: w folderze użytkownika nie ma schematu, użyto wbudowanego oficjalnego schematu MF "
                             "w wersji 1-1."),
              std::string::npos)
        << out.str();
    // "Pobier" is the common start of "Pobieram" and "Pobieranie", so one search rules out both
    // download messages.
    EXPECT_EQ(out.str().find("Pobier"), std::string::npos) << out.str();
    EXPECT_EQ(server.requested_urls(), std::vector<std::string>{});
    EXPECT_EQ(schema_of_result()["origin"], "bundled");
    EXPECT_EQ(schema_of_result()["version"], model::SCHEMA_VERSION);

    // The per-user set is there now: it serves offline without a word, still the shipped one.
    out.str("");
    EXPECT_EQ(run(options), 0) << err.str();
    EXPECT_EQ(out.str().find("Bez sieci"), std::string::npos) << out.str();
    EXPECT_EQ(schema_of_result()["origin"], "bundled");

    out.str("");
    err.str("");
    // The copy keeps offline set, which makes the two options contradict each other; the run must
    // refuse with status 2 before any connection.
    CliOptions download = options;
    download.download_xsd = true;
    EXPECT_EQ(run(download), 2);
    EXPECT_TRUE(err.str().starts_with("Nie łącz --offline z --download-xsd")) << err.str();
    EXPECT_EQ(server.requested_urls(), std::vector<std::string>{});

    // The shipped set is already in the per-user folder, yet an explicit download replaces it: the
    // origin turns from "bundled" to "downloaded". The same run also validates the file, since it
    // writes the JSON result read here.
    download.offline = false;
    EXPECT_EQ(run(download), 0) << err.str();
    EXPECT_FALSE(server.requested_urls().empty());
    EXPECT_EQ(schema_of_result()["origin"], "downloaded");
    EXPECT_TRUE(schema_of_result()["obtained_at"].is_string());
}

}  // namespace
}  // namespace veltrona::validator
