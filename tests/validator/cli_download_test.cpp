// The terminal run's schema download, driven through its entry point against a loopback
// HTTPS server that stands in for the official hosts.
#include "core/constants.h"
#include "core/schema.h"
#include "support/files.h"
#include "support/https_server.h"
#include "validator/cli.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace veltrona::validator {
namespace {

using testing::HttpsTestServer;

// Points the per-user folder into a temporary folder for the test's duration.
class LocalAppData {
public:
    explicit LocalAppData(const std::filesystem::path& folder) {
        if (const char* old = std::getenv("LOCALAPPDATA")) previous_ = old;
        ::setenv("LOCALAPPDATA", folder.c_str(), 1);
    }
    ~LocalAppData() {
        if (previous_) ::setenv("LOCALAPPDATA", previous_->c_str(), 1);
        else ::unsetenv("LOCALAPPDATA");
    }

private:
    std::optional<std::string> previous_;
};

class TerminalDownload : public ::testing::Test {
protected:
    testing::TempFolder folder;
    LocalAppData appdata{folder.path() / "appdata"};
    HttpsTestServer server;
    core::SchemaFetch fetch = core::https_schema_fetch(server.connection());
    std::ostringstream out, err;
    std::filesystem::path cache = core::default_schema_path();

    int run(const CliOptions& options) { return cli(options, out, err, fetch); }
};

TEST_F(TerminalDownload, DownloadAloneSavesTheSchemaAndPrintsItsProgress) {
    server.serve(std::string(core::OFFICIAL_XSD), testing::read_text(testing::example_schema()));
    CliOptions options;
    options.download_xsd = true;
    EXPECT_EQ(run(options), 0) << err.str();
    EXPECT_EQ(out.str(),
              "Pobieranie schematu z Ministerstwa Finansow (bez wysylania danych uzytkownika)...\n"
              "Pobieranie schematu 1: www.gov.pl\n"
              "Schemat pobrany i sprawdzony. Walidacja wykonywana lokalnie.\n"
              "Zapisano schemat: " + cache.string() + "\n");
    EXPECT_TRUE(err.str().empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(cache));
}

TEST_F(TerminalDownload, MissingDefaultSchemaIsDownloadedBeforeValidating) {
    server.serve(std::string(core::OFFICIAL_XSD), testing::read_text(testing::example_schema()));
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
    EXPECT_EQ(cli(options, again_out, again_err, fetch), 0);
    EXPECT_EQ(again_out.str().find("Pobieram"), std::string::npos);
    EXPECT_EQ(server.requests_to(std::string(core::OFFICIAL_XSD)), 1);
}

TEST_F(TerminalDownload, FailedDownloadsEndWithStatusTwoAndTheirMessage) {
    // Nothing is served: the official address answers 404.
    CliOptions automatic;
    automatic.xml = {folder.write("poprawny.xml", testing::valid_sample()).string()};
    EXPECT_EQ(run(automatic), 2);
    const std::string text = err.str();
    EXPECT_TRUE(text.starts_with("BLAD: ")) << text;
    EXPECT_TRUE(text.ends_with("\nMozesz podac --xsd PLIK.xsd po pobraniu schematu.\n")) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
    EXPECT_EQ(out.str().find("poprawny.xml"), std::string::npos);  // nothing validated

    std::ostringstream explicit_out, explicit_err;
    CliOptions asked;
    asked.download_xsd = true;
    EXPECT_EQ(cli(asked, explicit_out, explicit_err, fetch), 2);
    const std::string explicit_text = explicit_err.str();
    EXPECT_TRUE(explicit_text.starts_with("BLAD: "));
    EXPECT_EQ(explicit_text, text.substr(0, text.size() - std::string("Mozesz podac --xsd PLIK.xsd po pobraniu schematu.\n").size()));
    EXPECT_FALSE(std::filesystem::exists(cache));
}

}  // namespace
}  // namespace veltrona::validator
