// The per-user schema set as the real terminal program meets it: changed or replaced files,
// a folder it may not look into, a loop of links, and six programs filling an empty cache
// at once. Each run ends with a schema the program can vouch for, and says where it came from.
#include "model/result.h"
#include "platform/sha256.h"
#include "schema_setup/schema.h"
#include "schema_setup/schema_bundle.h"
#include "support/files.h"
#include "support/ordinary_user.h"
#include "support/hostile_inputs_table.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <thread>

namespace veltrona {
namespace {

namespace fs = std::filesystem;

// The schema folder is fixed when the tests are built. They use it to fill a cache by hand, while
// a run of the program gets no argument that names it.
const fs::path kBundled = VELTRONA_SCHEMA_DIR;

// Only joins names and touches nothing on disk, so it also serves for a cache that does not exist
// yet. For `/tmp/a` it gives `/tmp/a/Veltrona_Dane/xsd_v1-1`. The runs get the same folder as
// LOCALAPPDATA, so this layout has to stay the one the program derives from that variable, or the
// tests would look beside the real cache.
fs::path cache_of(const fs::path& local_app_data) { return local_app_data / "Veltrona_Dane" / "xsd_v1-1"; }

// Places the shipped set in the per-user folder of `local_app_data`, as an offline first run does.
fs::path installed_cache(const fs::path& local_app_data) {
    const fs::path main = cache_of(local_app_data) / "main.xsd";
    // The call does the installing and the expectation checks the path it returns. A mismatch
    // fails the test but does not stop it, so the caller still gets the folder.
    EXPECT_EQ(schema_setup::install_bundled_schema(main, kBundled), main);
    return cache_of(local_app_data);
}

model::Json manifest_of(const fs::path& cache) { return model::Json::parse(testing::read_text(cache / "manifest.json")); }

// The place in the set of the file fetched from an address ending with `name`.
std::string place_of(const fs::path& cache, const std::string& name) {
    // The manifest is held in a local because the loop walks a part of it. Looping straight over a
    // temporary's `files` would leave the reference dangling.
    const model::Json manifest = manifest_of(cache);
    for (const auto& entry : manifest["files"]) {
        // The first entry whose address has this ending wins, so `name` should be long enough to
        // fit a single file.
        if (entry["url"].get<std::string>().ends_with(name)) return entry["path"].get<std::string>();
    }
    // Marks the test failed without ending it. The empty result then makes `cache / place` point
    // at the cache folder itself, so later failures of the same case may only follow from this
    // one.
    ADD_FAILURE() << name << " not in the manifest";
    return {};
}

// Whether every file the manifest names is a regular file with the recorded SHA-256.
bool matches_manifest(const fs::path& cache) {
    const model::Json manifest = manifest_of(cache);
    for (const auto& entry : manifest["files"]) {
        const fs::path file = cache / entry["path"].get<std::string>();
        // The type is asked without following links, so a link to a correct file counts as a
        // mismatch, and so does a missing file. The check comes before the hashing because opening
        // a named pipe that has no writer would block the test.
        if (fs::symlink_status(file).type() != fs::file_type::regular) return false;
        if (platform::sha256_file(file) != entry["sha256_local_copy"].get<std::string>()) return false;
    }
    return true;
}

// SHA-256 of the sorted lines "{path}  {sha256}\n" of the set's files, hashed from the files.
std::string set_hash_of_files(const fs::path& cache) {
    // The set puts the lines in byte order, so the hash does not depend on the order of the
    // manifest's entries. The hashes come from the files themselves, not from the manifest, which
    // makes this an independent check of the value the program reports.
    std::set<std::string> lines;
    const model::Json manifest = manifest_of(cache);
    for (const auto& entry : manifest["files"]) {
        const std::string place = entry["path"].get<std::string>();
        lines.insert(place + "  " + platform::sha256_file(cache / place) + "\n");
    }
    std::string text;
    for (const auto& line : lines) text += line;
    const testing::TempFolder scratch;
    // The hash function takes a file, so the text goes through a temporary one. `scratch` lives
    // until the result has been computed.
    return platform::sha256_file(scratch.write("linie", text));
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    // The search resumes one character after each match, so overlapping ones count too: "aa"
    // occurs twice in "aaa". Callers compare with exactly 1, so a notice printed twice fails as
    // surely as one left out.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// The program without a network of its own when the system lets this test make one, so that
// the download fails at once, as offline.
testing::ProcessOutcome run_offline(std::vector<std::string> arguments, const fs::path& working_folder,
                                    const std::map<std::string, std::string>& environment,
                                    std::vector<std::string> prefix = {}) {
    // Asked once per test program and then remembered. The initialisation of a local static is
    // thread-safe, which matters because six threads call this function at once in the last test.
    static const bool own_network = testing::run_process("/usr/bin/unshare", {"-n", "/bin/true"}).status == 0;
    std::vector<std::string> command;
    if (own_network) command = {"/usr/bin/unshare", "-n"};
    // The order of the wrappers counts: `unshare -n`, then the prefix, then `timeout 60`, then the
    // program. The network is split off first because a prefix such as setpriv gives up the rights
    // that needs. The timeout turns a hang, for instance on a pipe, into a failed status instead
    // of a stuck test.
    command.insert(command.end(), prefix.begin(), prefix.end());
    command.insert(command.end(), {"/usr/bin/timeout", "60", VELTRONA_BINARY});
    command.insert(command.end(), arguments.begin(), arguments.end());
    // Copied before the erase, as the first word is passed separately from its arguments. Which
    // word that is depends on the branches above: `unshare`, the prefix's program or `timeout`.
    const std::string program = command.front();
    command.erase(command.begin());
    return testing::run_process(program, command, working_folder.string(), environment);
}

TEST(SchemaCache, SetThatNoLongerMatchesItsManifestIsReplacedByTheShippedOne) {
    // A NIP that the official pattern refuses (it starts with 0) and a looser one accepts.
    const std::string document_text = testing::replace_once(testing::valid_sample(), "<etd:NIP>6772314807</etd:NIP>",
                                                            "<etd:NIP>0772314807</etd:NIP>");
    // One digit from 1 to 9, two digits that are not both zero, then seven more. 0772314807 fails
    // at its first digit, while the looser `\d{10}` takes it. The document's fate therefore shows
    // which of the two schemas was used. The text must match the shipped file character for
    // character, since it is searched for literally.
    const std::string official_nip = R"(value="[1-9]((\d[1-9])|([1-9]\d))\d{7}")";
    struct Case {
        const char* name;
        std::function<std::string(const fs::path& cache)> damage;  // returns the file at fault
    };
    const std::vector<Case> cases = {
        {"an import with a looser NIP pattern",
         [&](const fs::path& cache) {
             // The file stays a regular, readable schema after this change, so only its SHA-256
             // gives it away.
             const std::string place = place_of(cache, "ElementarneTypyDanych_v10-0E.xsd");
             testing::write_text(cache / place,
                                 testing::replace_once(testing::read_text(cache / place), official_nip, R"(value="\d{10}")"));
             return place;
         }},
        {"an import replaced by a named pipe",
         [&](const fs::path& cache) {
             const std::string place = place_of(cache, "ElementarneTypyDanych_v10-0E.xsd");
             // The name has to be free first, because `mkfifo` fails on a path that exists. A run
             // that opened this pipe for reading would wait for a writer that never comes.
             fs::remove(cache / place);
             EXPECT_EQ(::mkfifo((cache / place).c_str(), 0600), 0);
             return place;
         }},
        {"an import removed",
         [&](const fs::path& cache) {
             const std::string place = place_of(cache, "KodyUrzedowSkarbowych_v8-0E.xsd");
             fs::remove(cache / place);
             return place;
         }},
    };
    std::string seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        const fs::path document = folder.write("ksiega.xml", document_text);
        const fs::path appdata = folder.path() / "appdata";
        // Each case starts from a whole cache in a folder of its own, so a repair made in one case
        // cannot hide the damage of the next.
        const fs::path cache = installed_cache(appdata);
        const std::string place = c.damage(cache);
        const auto run = run_offline({"--xml", document.string(), "--out", (folder.path() / "raport.html").string(),
                                      "--json", (folder.path() / "wynik.json").string(), "--show-issues", "5"},
                                     folder.path(), {{"LOCALAPPDATA", appdata.string()}});
        // Ends right after the file's place, so the rest of the sentence may change without
        // failing the test.
        const std::string notice = "Schemat w folderze '" + cache.string() + "' nie zgadza się z manifestem (plik " + place;
        const bool noticed = occurrences(run.out, notice) == 1 &&
                             occurrences(run.out, "użyto wbudowanego oficjalnego schematu MF w wersji 1-1") == 1;
        EXPECT_TRUE(noticed) << run.out << run.err;
        const bool nip_refused =
            run.out.find("„0772314807”. Wartość nie spełnia formatu NIP wymaganego przez XSD.") != std::string::npos;
        // The expected status is 1, not 0, because the document itself is invalid under the
        // official schema.
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_TRUE(nip_refused) << run.out;
        // Checks the disk after the run: using the shipped schema for this one validation is not
        // enough, the per-user folder must be repaired too.
        const bool whole = fs::exists(cache / "manifest.json") && matches_manifest(cache);
        EXPECT_TRUE(whole);
        std::string set_hash;
        if (fs::exists(folder.path() / "wynik.json")) {
            const auto json = model::Json::parse(testing::read_text(folder.path() / "wynik.json"));
            // A missing or null hash leaves `set_hash` empty, so the comparison below fails with a
            // plain message instead of an exception.
            if (json["schema"]["set_sha256"].is_string()) set_hash = json["schema"]["set_sha256"].get<std::string>();
        }
        // `whole` comes first because hashing the set reads the files the manifest names. The
        // JSON, the report and the files on disk must all give the same hash.
        const bool hash_shown = whole && set_hash == set_hash_of_files(cache) &&
                                occurrences(testing::read_text(folder.path() / "raport.html"), "SHA-256 zestawu: " + set_hash) == 1;
        EXPECT_TRUE(hash_shown) << set_hash;
        seen += std::string(seen.empty() ? "" : "; ") + c.name + ": status " + std::to_string(run.status) + ", " +
                (noticed ? "one line naming the file" : "no line naming the file") + ", the NIP " +
                (nip_refused ? "refused by the schema" : "accepted") + ", the cache " + (whole ? "whole again" : "not whole") +
                ", the set's hash " + (hash_shown ? "in the JSON and the report" : "missing or wrong");
    }
    // The strings are compared whole, so any change to the wording built in `seen` needs the same
    // change in the documented outcome.
    EXPECT_EQ(testing::documented_outcome("CACHE-SET-CHANGED"), seen) << "outcome: " << seen;
}

// An ordinary user: the program started through setpriv with the ids of "nobody" and no
// capabilities, so that a folder of root's is closed to it.
const std::vector<std::string> kOrdinaryUser = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                                "--inh-caps=-all", "--bounding-set=-all"};

TEST(SchemaCache, FolderOfAnotherUserOrALoopOfLinksFallsBackToTheShippedSet) {
    // Root is needed twice: to own the closed cache and to let setpriv switch to other ids.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to leave a cache of root's behind";
    if (!testing::ordinary_user_reaches_the_program())
        GTEST_SKIP() << "the checkout is closed to other users, so the runs as \"nobody\" cannot start the program";
    testing::TempFolder folder;
    // The runs have the ids of "nobody", so the folder made here by root must let others through,
    // and the document must be readable to them.
    fs::permissions(folder.path(), fs::perms::all);
    const fs::path document = folder.write("poprawny.xml", testing::valid_sample());
    fs::permissions(document, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    struct Case {
        const char* name;
        std::function<void(const fs::path& appdata)> prepare;
        int errno_value;
    };
    const std::vector<Case> cases = {
        {"a cache left by a run as root (owner root, mode 0700)",
         [](const fs::path& appdata) {
             // What an earlier run as root leaves: its folders, the cache itself closed to others.
             installed_cache(appdata);
             // Closed only after the installation has finished. Mode 0700 leaves others no way in,
             // so the run gets EACCES.
             fs::permissions(cache_of(appdata), fs::perms::owner_all);
         },
         EACCES},
        {"a cache folder that is a link to itself",
         [](const fs::path& appdata) {
             fs::create_directories(cache_of(appdata).parent_path());
             // Both folders are opened to everyone so that the loop is the only obstacle;
             // otherwise the run could stop at EACCES before it met ELOOP. The link's target is
             // relative and resolved in the link's own folder, hence it leads back to itself.
             fs::permissions(appdata, fs::perms::all);
             fs::permissions(cache_of(appdata).parent_path(), fs::perms::all);
             fs::create_symlink("xsd_v1-1", cache_of(appdata));
         },
         ELOOP},
    };
    std::string seen;
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path appdata = folder.path() / ("appdata" + std::to_string(++round));
        c.prepare(appdata);
        const fs::path out = folder.path() / ("raporty" + std::to_string(round));
        fs::create_directories(out);
        fs::permissions(out, fs::perms::all);
        const auto run = run_offline({"--xml", document.string(), "--out", (out / "raport.html").string()}, folder.path(),
                                     {{"LOCALAPPDATA", appdata.string()}}, kOrdinaryUser);
        // Ends after the error number, leaving out the system's own text for it. On Linux the
        // numbers are 13 for EACCES and 40 for ELOOP.
        const std::string notice = "Nie udalo sie pobrac schematu (Nie mozna zapisac schematu w folderze '" +
                                   cache_of(appdata).string() + "': [Errno " + std::to_string(c.errno_value) + "] ";
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(run.err.empty()) << run.err;
        const bool fell_back = occurrences(run.out, notice) == 1 &&
                               occurrences(run.out, "uzyto wbudowanego oficjalnego schematu MF w wersji 1-1") == 1;
        EXPECT_TRUE(fell_back) << run.out;
        const bool validated =
            run.out.find("OK            poprawny.xml  |  XSD=True  bledy=0 ostrzezenia=0") != std::string::npos;
        EXPECT_TRUE(validated) << run.out;
        seen += std::string(seen.empty() ? "" : "; ") + c.name + ": status " + std::to_string(run.status) +
                ", error stream " + (run.err.empty() ? "empty" : "not empty") + ", " +
                (fell_back ? "the folder named with errno " + std::to_string(c.errno_value) + " and the shipped set used"
                           : "no fall-back line") +
                ", the file " + (validated ? "valid" : "not validated");
    }
    EXPECT_EQ(testing::documented_outcome("CACHE-FOREIGN-OR-LOOP"), seen) << "outcome: " << seen;
}

TEST(SchemaCache, SixProgramsOnAnEmptyCacheAllValidateAndLeaveItWhole) {
    constexpr int ROUNDS = 10, PROGRAMS = 6;
    testing::TempFolder folder;
    const fs::path document = folder.write("poprawny.xml", testing::valid_sample());
    int succeeded = 0, from_cache = 0, whole_rounds = 0, clean_rounds = 0;
    std::string failures;
    for (int round = 0; round < ROUNDS; ++round) {
        const fs::path appdata = folder.path() / ("appdata" + std::to_string(round));
        // Sized before any thread starts and not resized afterwards, so each thread can write its
        // own element without a lock.
        std::vector<testing::ProcessOutcome> runs(PROGRAMS);
        std::vector<std::thread> starters;
        for (int program = 0; program < PROGRAMS; ++program) {
            // `program` is captured by value because the loop goes on changing it. The rest is
            // captured by reference, which holds because the threads are joined within the same
            // round.
            starters.emplace_back([&, program] {
                const fs::path report = folder.path() / ("raport_" + std::to_string(round) + "_" + std::to_string(program) + ".html");
                runs[program] = run_offline({"--xml", document.string(), "--out", report.string()}, folder.path(),
                                            {{"LOCALAPPDATA", appdata.string()}});
            });
        }
        // Results, reports and the cache are read only after all six have ended; an earlier look
        // could catch a cache still being filled.
        for (auto& starter : starters) starter.join();
        for (int program = 0; program < PROGRAMS; ++program) {
            const auto& run = runs[program];
            const bool ok = run.status == 0 &&
                            run.out.find("OK            poprawny.xml  |  XSD=True  bledy=0 ostrzezenia=0") != std::string::npos;
            if (ok) ++succeeded;
            else failures += "status " + std::to_string(run.status) + ": " + run.out + run.err + "\n";
            const fs::path report = folder.path() / ("raport_" + std::to_string(round) + "_" + std::to_string(program) + ".html");
            // Validated against the per-user set, not the shipped one where it lies.
            if (fs::exists(report) &&
                occurrences(testing::read_text(report), "Schemat XSD: " + (cache_of(appdata) / "main.xsd").string()) == 1)
                ++from_cache;
        }
        if (fs::exists(cache_of(appdata) / "manifest.json") && matches_manifest(cache_of(appdata))) ++whole_rounds;
        // Beside the cache only the folder of the runs' lists of temporaries, empty once they ended.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(cache_of(appdata).parent_path()))
            names.insert(entry.path().filename().string());
        const fs::path lists = cache_of(appdata).parent_path() / "tymczasowe";
        // The folder of lists may be absent or present but empty. Once its name is taken out, the
        // cache must be the only entry, so a leftover temporary folder of any name spoils the
        // round.
        names.erase("tymczasowe");
        if (names == std::set<std::string>{"xsd_v1-1"} && (!fs::exists(lists) || fs::is_empty(lists))) ++clean_rounds;
    }
    EXPECT_TRUE(failures.empty()) << failures;
    const std::string seen = std::to_string(succeeded) + " of " + std::to_string(ROUNDS * PROGRAMS) +
                             " runs validated (status 0), " + std::to_string(from_cache) +
                             " of them against the per-user set; the cache whole after " + std::to_string(whole_rounds) +
                             " of " + std::to_string(ROUNDS) + " rounds, nothing but the empty folder of lists of temporaries left beside it after " +
                             std::to_string(clean_rounds);
    EXPECT_EQ(testing::documented_outcome("CACHE-SIX-AT-ONCE"), seen) << "outcome: " << seen;
}

}  // namespace
}  // namespace veltrona
