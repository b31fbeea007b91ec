// Writes the same destination over and over (or once with --once), so that a test can
// kill it at any moment and look at what is left:
//   atomic_writes_probe report DEST.html FIRST [--once]
//   atomic_writes_probe schema CACHE/main.xsd FIRST [--once]
//   atomic_writes_probe zip DEST.zip FIRST CA_FILE PORT URL0 SHA0 URL1 SHA1 [--once]
// FIRST is the generation written first; generations then alternate (atomic_writes_content.h).
// After each completed write it prints "zapisano {generation}" on its own line.

#include "atomic_writes_content.h"

#include "outputs/report.h"
#include "schema_setup/schema_download.h"
#include "updates/package_download.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace veltrona;
namespace content = veltrona::testing::atomic_writes;

void announce(int generation) {
    std::string line = "zapisano " + std::to_string(generation) + "\n";
    if (::write(1, line.data(), line.size()) < 0) std::_Exit(3);
}

std::string host_of(const std::string& url) {
    std::string rest = url.substr(std::strlen("https://"));
    return rest.substr(0, rest.find('/'));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool once = !args.empty() && args.back() == "--once";
    if (once) args.pop_back();
    if (args.size() < 3) {
        std::fprintf(stderr, "uzycie: atomic_writes_probe report|schema|zip CEL PIERWSZE ...\n");
        return 2;
    }
    const std::string mode = args[0];
    const std::filesystem::path destination = args[1];
    const int first = std::stoi(args[2]);

    std::function<void(int)> write_generation;
    std::vector<std::vector<model::FileResult>> reports;
    std::vector<updates::UpdateInfo> packages;
    platform::HttpsConnection connection;
    if (mode == "report") {
        for (int g = 0; g < content::GENERATIONS; ++g) reports.push_back(content::report_results(g));
        write_generation = [&](int g) { outputs::write_reports(reports[g], destination); };
    } else if (mode == "schema") {
        write_generation = [&](int g) { schema_setup::download_official_schema({}, destination, content::schema_fetch(g)); };
    } else if (mode == "zip" && args.size() == 9) {
        connection.ca_file = args[3];
        connection.loopback_ports[host_of(args[5])] = static_cast<std::uint16_t>(std::stoi(args[4]));
        for (int g = 0; g < content::GENERATIONS; ++g) {
            packages.push_back({.current_version = "3.0.2", .latest_version = "3.1.0", .download_url = args[5 + 2 * g],
                                .release_notes = "", .published_at = "", .sha256 = args[6 + 2 * g]});
        }
        write_generation = [&](int g) { updates::download_update_zip(packages[g], destination, {}, connection); };
    } else {
        std::fprintf(stderr, "nieznany tryb: %s\n", mode.c_str());
        return 2;
    }
    try {
        for (int k = first;; ++k) {
            const int generation = k % content::GENERATIONS;
            write_generation(generation);
            announce(generation);
            if (once) return 0;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "blad: %s\n", error.what());
        return 1;
    }
}
