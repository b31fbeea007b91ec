// The HTML report, the update package and the schema cache written by a process that is
// killed with SIGKILL at random moments: after every kill the destination holds either
// what it held before or a complete new version, and what a killed run left behind is
// removed by the next run that gets far enough.
#include "schema_setup/schema_download.h"
#include "support/files.h"
#include "support/hostile_inputs_table.h"
#include "support/https_server.h"
#include "support/zip_fixture.h"
#include "tools/atomic_writes_content.h"

#include "platform/sha256_stream.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <thread>

namespace veltrona {
namespace {

namespace fs = std::filesystem;
namespace content = testing::atomic_writes;
using Clock = std::chrono::steady_clock;

constexpr int KILLS = 40;
constexpr unsigned DEFAULT_SEED = 20250315;

unsigned kill_seed() {
    const char* given = std::getenv("VELTRONA_KILL_SEED");
    return given != nullptr ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : DEFAULT_SEED;
}

// The probe, started with its standard output on a pipe.
class Probe {
public:
    Probe(const std::vector<std::string>& arguments, const fs::path& error_file) {
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 1);
            int err = ::open(error_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            ::dup2(err, 2);
            ::close(fds[0]);
            std::vector<char*> argv{const_cast<char*>(VELTRONA_ATOMIC_WRITES_PROBE)};
            for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            ::execv(VELTRONA_ATOMIC_WRITES_PROBE, argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~Probe() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        ::close(out_);
    }
    void kill() { ::kill(pid_, SIGKILL); }
    // The raw wait status.
    int wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0) {
        }
        pid_ = -1;
        return status;
    }
    // Blocks until the probe reports its first complete write (or its output ends).
    void wait_for_first_write() {
        while (text_.find("zapisano") == std::string::npos && read_some()) {
        }
    }
    // How many writes the probe reported complete; call after it ended.
    int completed() {
        while (read_some()) {
        }
        int count = 0;
        for (std::size_t at = text_.find("zapisano"); at != std::string::npos; at = text_.find("zapisano", at + 1)) ++count;
        return count;
    }

private:
    bool read_some() {
        char buffer[4096];
        const ssize_t got = ::read(out_, buffer, sizeof buffer);
        if (got <= 0) return false;
        text_.append(buffer, static_cast<size_t>(got));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string text_;  // what the probe printed so far
};

// One kind of destination: how the probe writes it, what a complete version looks like,
// and where leftovers may appear.
struct Target {
    std::string label;
    std::function<std::vector<std::string>(int first)> arguments;  // of a probe that writes on and on
    // Empty when the destination holds a complete version; otherwise what is wrong.
    std::function<std::string()> check_destination;
    fs::path always_there;      // a file that must exist at every moment
    fs::path watched;           // the folder where temporary leftovers appear
    std::set<std::string> own;  // entries of that folder that belong there
    std::set<std::string> fixed_names;  // leftovers with fixed names, reused by every run
};

// Looks for `path` over and over while it lives and counts the moments it was missing.
class Watcher {
public:
    explicit Watcher(fs::path path)
        : path_(std::move(path)), thread_([this] {
              while (!stop_) {
                  if (::access(path_.c_str(), F_OK) != 0) ++missing_;
                  ++looks_;
              }
          }) {}
    ~Watcher() {
        stop_ = true;
        thread_.join();
    }
    long missing() const { return missing_; }
    long looks() const { return looks_; }

private:
    fs::path path_;
    std::atomic<bool> stop_ = false;
    std::atomic<long> missing_ = 0, looks_ = 0;
    std::thread thread_;
};

std::set<std::string> leftovers(const Target& target) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(target.watched)) {
        std::string name = entry.path().filename().string();
        if (!target.own.contains(name)) names.insert(name);
    }
    return names;
}

std::vector<std::string> once(std::vector<std::string> arguments) {
    arguments.push_back("--once");
    return arguments;
}

std::string joined(const std::set<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += name + " ";
    return text;
}

// Kills the probe KILLS times and returns what was seen, in the words of the table in
// docs/hostile_inputs.md.
std::string kill_repeatedly(const Target& target, const fs::path& error_file) {
    const unsigned seed = kill_seed();
    std::cout << "[ " << target.label << " ] seed " << seed << " (VELTRONA_KILL_SEED)" << std::endl;
    std::mt19937 random(seed);

    // Complete writes: the old content for the kills that follow, and the pace. The pace
    // is the fastest of a few runs, since the first one also pays for a cold start (the
    // program's pages, the libraries) and would put every kill after its first write.
    Clock::duration one_write = Clock::duration::max();
    for (int run = 0; run < 3; ++run) {
        const auto started = Clock::now();
        Probe probe(once(target.arguments(0)), error_file);
        int status = probe.wait();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the first write failed: " + testing::read_text(error_file);
        one_write = std::min(one_write, Clock::now() - started);
    }
    if (auto problem = target.check_destination(); !problem.empty()) return "the first write: " + problem;

    // Every other kill comes within the time of one write after the start; the others
    // within that time after the run's first complete write, so that kills fall in the
    // start-up, the first write and the writes after it however slow a busy machine is.
    const long one_write_us = std::chrono::duration_cast<std::chrono::microseconds>(one_write).count();
    std::uniform_int_distribution<long> delay_us(0, one_write_us);
    std::set<std::string> earlier;  // leftovers seen after the previous kill
    std::string damaged, survivors;
    long missing = 0, looks = 0;
    int kills_before_any_write = 0, kills_after_writes = 0, kills_with_leftovers = 0;
    for (int round = 0; round < KILLS; ++round) {
        Probe probe(target.arguments(round % content::GENERATIONS), error_file);
        {
            Watcher watcher(target.always_there);
            if (round % 2 == 1) probe.wait_for_first_write();
            std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
            probe.kill();
            int status = probe.wait();
            if (!WIFSIGNALED(status)) return "the probe ended on its own: " + testing::read_text(error_file);
            missing += watcher.missing();
            looks += watcher.looks();
        }
        const int completed = probe.completed();
        (completed == 0 ? kills_before_any_write : kills_after_writes)++;

        if (auto problem = target.check_destination(); !problem.empty() && damaged.empty())
            damaged = problem + " after kill " + std::to_string(round + 1);
        auto now = leftovers(target);
        if (!now.empty()) ++kills_with_leftovers;
        if (completed > 0) {
            // A write that ran to its end after the earlier kill cleared what that kill left.
            for (const auto& name : earlier) {
                if (!target.fixed_names.contains(name) && now.contains(name)) survivors += name + " ";
            }
        }
        earlier = now;
    }
    std::cout << "[ " << target.label << " ] kills before the first write of the run: " << kills_before_any_write
              << ", after complete writes: " << kills_after_writes << ", with leftovers: " << kills_with_leftovers
              << ", looks at the destination while writing: " << looks << ", one write with start-up: "
              << std::chrono::duration_cast<std::chrono::milliseconds>(one_write).count() << " ms" << std::endl;
    // The delays must spread the kills over start-up and writing alike.
    EXPECT_GT(kills_before_any_write, 0);
    EXPECT_GT(kills_after_writes, 0);

    // One more complete run leaves the destination complete and nothing else behind.
    Probe last(once(target.arguments(1)), error_file);
    int status = last.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << testing::read_text(error_file);
    const std::string final_problem = target.check_destination();
    const std::set<std::string> final_leftovers = leftovers(target);

    std::string seen = std::to_string(KILLS) + " kills at random moments: ";
    seen += damaged.empty() ? "old or complete new version after every kill" : damaged;
    seen += missing == 0 ? ", never missing while replaced" : ", missing " + std::to_string(missing) + " times while replaced";
    seen += survivors.empty() ? "; leftovers of a killed run removed by the next complete run"
                              : "; leftovers survived a complete run: " + survivors;
    seen += final_problem.empty() && final_leftovers.empty() ? "; nothing left after a final run"
                                                             : "; after a final run: " + final_problem + " " + joined(final_leftovers);
    return seen;
}

void expect_documented(const std::string& id, const std::string& seen) {
    EXPECT_EQ(testing::documented_outcome(id), seen) << "outcome of `" << id << "`: " << seen;
}

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

TEST(AtomicWritesUnderKill, HtmlReport) {
    testing::TempFolder folder;
    const fs::path reports = folder.path() / "raporty";
    fs::create_directories(reports);
    const fs::path report = reports / "raport.html";
    Target target{
        .label = "report",
        .arguments = [&](int first) { return std::vector<std::string>{"report", report.string(), std::to_string(first)}; },
        .check_destination =
            [&]() -> std::string {
            if (!fs::exists(report)) return "the report is missing";
            const std::string html = testing::read_text(report);
            if (!html.ends_with("</main></body></html>")) return "the report is cut short";
            int generations = 0;
            for (int g = 0; g < content::GENERATIONS; ++g)
                generations += count_of(html, content::generation_name(g) + ".xml") > 0 ? 1 : 0;
            if (generations != 1) return "the report names " + std::to_string(generations) + " generations";
            if (count_of(html, "<td class=\"issue-description\">") != content::REPORT_FINDINGS)
                return "the report lacks findings";
            return "";
        },
        .always_there = report,
        .watched = reports,
        .own = {"raport.html"},
    };
    expect_documented("KILL-REPORT", kill_repeatedly(target, folder.path() / "bledy.txt"));
}

TEST(AtomicWritesUnderKill, UpdatePackage) {
    testing::TempFolder folder;
    const fs::path downloads = folder.path() / "Pobrane";
    fs::create_directories(downloads);
    const fs::path package = downloads / "Veltrona-3.1.0.zip";
    // A killed download breaks the connection under the server's feet.
    auto previous_handler = std::signal(SIGPIPE, SIG_IGN);
    {
        testing::HttpsTestServer server;
        std::vector<std::string> bodies, addresses;
        for (int g = 0; g < content::GENERATIONS; ++g) {
            bodies.push_back(testing::zip_of_size(4'000'000 + 1000 * g));
            addresses.push_back("https://pliki.veltrona.pl/Veltrona-3.1.0-" + std::to_string(g) + ".zip");
            server.serve(addresses[g], bodies[g], "application/zip");
        }
        Target target{
            .label = "update package",
            .arguments =
                [&](int first) {
                    return std::vector<std::string>{"zip", package.string(), std::to_string(first),
                                                    testing::TestCertificates::shared().authority().string(),
                                                    std::to_string(server.port()), addresses[0],
                                                    platform::sha256_hex(bodies[0]), addresses[1],
                                                    platform::sha256_hex(bodies[1])};
                },
            .check_destination =
                [&]() -> std::string {
                if (!fs::exists(package)) return "the package is missing";
                const std::string saved = testing::read_text(package);
                for (const auto& body : bodies)
                    if (saved == body) return "";
                return "the package holds " + std::to_string(saved.size()) + " bytes of no version";
            },
            .always_there = package,
            .watched = downloads,
            .own = {"Veltrona-3.1.0.zip"},
        };
        expect_documented("KILL-UPDATE-ZIP", kill_repeatedly(target, folder.path() / "bledy.txt"));
    }
    std::signal(SIGPIPE, previous_handler);
}

// Every file of a schema cache but its manifest, whose time stamp differs from run to run.
std::map<std::string, std::string> cache_files(const fs::path& cache) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(cache)) {
        if (!entry.is_regular_file()) continue;
        std::string name = entry.path().lexically_relative(cache).generic_string();
        if (name != "manifest.json") files[name] = testing::read_text(entry.path());
    }
    return files;
}

TEST(AtomicWritesUnderKill, SchemaCache) {
    testing::TempFolder folder;
    // The complete cache of each generation, made in this process.
    std::vector<std::map<std::string, std::string>> complete;
    for (int g = 0; g < content::GENERATIONS; ++g) {
        const fs::path cache = folder.path() / ("wzorzec-" + std::to_string(g)) / "xsd_v1-1";
        schema_setup::download_official_schema({}, cache / "main.xsd", content::schema_fetch(g));
        complete.push_back(cache_files(cache));
    }
    ASSERT_NE(complete[0], complete[1]);

    const fs::path data = folder.path() / "Veltrona_Dane";
    const fs::path cache = data / "xsd_v1-1";
    Target target{
        .label = "schema cache",
        .arguments =
            [&](int first) {
                return std::vector<std::string>{"schema", (cache / "main.xsd").string(), std::to_string(first)};
            },
        .check_destination =
            [&]() -> std::string {
            if (!fs::is_directory(cache)) return "the cache folder is missing";
            auto files = cache_files(cache);
            if (files != complete[0] && files != complete[1])
                return "the cache holds " + std::to_string(files.size()) + " files of no complete version";
            auto manifest = nlohmann::json::parse(testing::read_text(cache / "manifest.json"), nullptr, false);
            if (manifest.is_discarded() || manifest["files"].size() != 1 + content::SCHEMA_INCLUDES)
                return "the manifest is incomplete";
            return "";
        },
        .always_there = cache / "main.xsd",
        .watched = data,
        .own = {"xsd_v1-1"},
        .fixed_names = {"xsd_v1-1-nowy", "xsd_v1-1-poprzedni"},
    };
    expect_documented("KILL-SCHEMA-CACHE", kill_repeatedly(target, folder.path() / "bledy.txt"));
}

}  // namespace
}  // namespace veltrona
