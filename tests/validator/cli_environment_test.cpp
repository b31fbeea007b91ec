// The terminal program in a broken environment: a temporary folder that is missing or full,
// a per-user folder that cannot hold the schema. The run goes on, names the folder at fault
// and loses nothing it computed.
#include "support/files.h"
#include "support/hostile_inputs_table.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>

#include <fstream>
#include <optional>

namespace veltrona {
namespace {

namespace fs = std::filesystem;

constexpr int ACCOUNTS = 500;  // each with a tax mark the schema does not know: beyond the findings kept in memory

// Puts the extra accounts just before the closing tag of the ZOiS section of the valid sample. The
// codes run from "90" to "9499" and do not repeat, and the amounts are all zero, so the accounts
// add nothing to the sums; the mark "ZLE" is what each one is reported for.
std::string many_findings() {
    std::string accounts;
    for (int account = 0; account < ACCOUNTS; ++account) {
        const std::string code = "9" + std::to_string(account);
        accounts += "<tns:ZOiS7><tns:S_1>" + code + "</tns:S_1><tns:S_2>Konto testowe</tns:S_2><tns:S_3>" + code +
                    "</tns:S_3><tns:S_4>0.00</tns:S_4><tns:S_5>0.00</tns:S_5><tns:S_6>0.00</tns:S_6><tns:S_7>0.00</tns:S_7>"
                    "<tns:S_8>0.00</tns:S_8><tns:S_9>0.00</tns:S_9><tns:S_10>0.00</tns:S_10><tns:S_11>0.00</tns:S_11>"
                    "<tns:S_12_1>ZLE</tns:S_12_1></tns:ZOiS7>\n";
    }
    return testing::replace_once(testing::valid_sample(), "</tns:ZOiS>", accounts + "</tns:ZOiS>");
}

// The terminal lines about the files, without the report's path.
std::string file_lines(const std::string& out) { return out.substr(0, out.find("Raport HTML:")); }

// Moves on by one character after a hit, so overlapping hits count too: "aa" occurs twice in
// "aaa". The messages searched for here do not overlap themselves.
std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// A tmpfs of 64 KiB filled to the last byte; unmounted at the end. Needs the right to mount.
class FullFolder {
public:
    explicit FullFolder(fs::path path) : path_(std::move(path)) {
        fs::create_directories(path_);
        // Without the mount, path_ is an ordinary folder on the real disk, and the loop below,
        // which ends only when a write fails, would fill that disk. The early return must
        // therefore stay ahead of it.
        if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k") != 0) return;
        mounted_ = true;
        std::ofstream filler(path_ / "wypelnienie", std::ios::binary);
        const std::string block(4096, 'x');
        // The stream turns false once the file system takes no more; 64 KiB is room for 16 such
        // blocks at most, so this ends quickly.
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {}
    }
    // Unmounts only what the constructor mounted. The object has to be destroyed before the
    // temporary folder that contains path_, or the folder would be cleared with a file system
    // still mounted in it.
    ~FullFolder() {
        if (mounted_) ::umount(path_.c_str());
    }
    // A copy would unmount the same path a second time.
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;
    bool mounted() const { return mounted_; }

private:
    fs::path path_;
    bool mounted_ = false;
};

// The report without the copy of the first findings of each code that only paper shows (before
// the table of findings), so that a finding's message counts once.
std::string without_paper_copy(std::string html) {
    // Erasing pulls the following text up to position at, so the next search starts there. If no
    // table heading follows, the length exceeds what is left and erase cuts to the end of the
    // text.
    for (auto at = html.find("<div class=\"print-groups\">"); at != std::string::npos;
         at = html.find("<div class=\"print-groups\">", at)) {
        html.erase(at, html.find("<table><thead><tr><th>Poziom / kod</th>", at) - at);
    }
    return html;
}

// One run of the program with its report already read; report stays empty when the program wrote
// none, so counting in it gives 0.
struct ProgramRun {
    testing::ProcessOutcome process;
    std::string report;
};

// Only TMPDIR and the report's name differ between the runs, so a difference in outcome comes from
// the temporary folder. The schema is named with --xsd, which keeps downloads out of the picture,
// and separate report names keep one run from being judged by another's report.
ProgramRun validate(const testing::TempFolder& folder, const fs::path& document, const std::string& temporary,
             const std::string& report_name) {
    const fs::path report = folder.path() / report_name;
    ProgramRun run;
    run.process = testing::run_process(VELTRONA_BINARY,
                                       {"--xsd", testing::official_schema().string(), "--xml", document.string(),
                                        "--show-issues", "3", "--out", report.string()},
                                       folder.path().string(),
                                       {{"TMPDIR", temporary}, {"LOCALAPPDATA", (folder.path() / "appdata").string()}});
    if (fs::exists(report)) run.report = without_paper_copy(testing::read_text(report));
    return run;
}

// Runs the same document three times: with a usable temporary folder as the yardstick, with one
// that does not exist, and with a full one. The number of findings in the report must be equal
// each time.
TEST(TerminalEnvironment, MissingOrFullTemporaryFolderLosesNoFinding) {
    testing::TempFolder folder;
    const fs::path document = folder.write("wiele.xml", many_findings());
    const std::string marker = "zawiera niedozwolony kod „ZLE”";
    const ProgramRun usual = validate(folder, document, folder.path().string(), "zwykly.html");
    // The unknown marks are errors, so 1 is the expected status. The checks on this run are fatal
    // because the later ones compare with it.
    ASSERT_EQ(usual.process.status, 1) << usual.process.err;
    // Guards the comparisons below: if the marker's wording changed, 0 would equal 0 and they
    // would pass without testing anything.
    ASSERT_GT(occurrences(usual.report, marker), 400u);  // the findings went beyond memory into the spool
    const auto usual_line = usual.process.out.substr(0, usual.process.out.find('\n'));

    std::string seen;
    // TMPDIR naming a folder that does not exist: the system's folder serves instead.
    const ProgramRun missing = validate(folder, document, (folder.path() / "nie_ma_takiego").string(), "bez_folderu.html");
    EXPECT_EQ(missing.process.status, 1);
    EXPECT_TRUE(missing.process.err.empty()) << missing.process.err;
    // Cut before the report's path, which differs from run to run by design.
    EXPECT_EQ(file_lines(missing.process.out), file_lines(usual.process.out));
    EXPECT_EQ(occurrences(missing.report, marker), occurrences(usual.report, marker));
    seen += "missing folder: status " + std::to_string(missing.process.status) + ", same lines and " +
            std::to_string(occurrences(missing.report, marker)) + " of " + std::to_string(occurrences(usual.report, marker)) +
            " findings in the report";

    // A full temporary folder: what the spool cannot take stays in memory, with one warning
    // that names the folder.
    const fs::path full_path = folder.path() / "pelny";
    // Declared after folder, so it is destroyed, and the mount removed, first.
    FullFolder full(full_path);
    if (!full.mounted()) GTEST_SKIP() << "no right to mount a tmpfs here; the missing folder was checked";
    const ProgramRun filled = validate(folder, document, full_path.string(), "pelny.html");
    EXPECT_EQ(filled.process.status, 1);
    EXPECT_TRUE(filled.process.err.empty()) << filled.process.err;
    const auto filled_line = filled.process.out.substr(0, filled.process.out.find('\n'));
    // The warning about the folder is counted as a finding of the file: the summary goes from 0
    // warnings to 1 and must otherwise be the same, including the number of errors.
    EXPECT_EQ(testing::replace_once(usual_line, "ostrzezenia=0", "ostrzezenia=1"), filled_line);
    EXPECT_EQ(occurrences(filled.report, marker), occurrences(usual.report, marker));
    const std::string warning = "Nie mozna zapisac pliku tymczasowego w folderze &#x27;" + full_path.string() +
                                "&#x27;: No space left on device; dalsze nieprawidlowosci i roznice tego pliku sa "
                                "przechowywane w pamieci.";
    // One warning for the whole file, however many findings the full folder turned away.
    EXPECT_EQ(occurrences(filled.report, warning), 1u);
    EXPECT_EQ(occurrences(filled.report, "FOLDER_TYMCZASOWY"), 1u);
    seen += "; full folder: status " + std::to_string(filled.process.status) + ", " +
            std::to_string(occurrences(filled.report, marker)) + " of " + std::to_string(occurrences(usual.report, marker)) +
            " findings in the report, " + std::to_string(occurrences(filled.report, warning)) +
            " warning naming the folder, error stream " + (filled.process.err.empty() ? "empty" : "not empty");
    // seen is built from the measured values, so the documented outcome has to change together
    // with the behaviour.
    EXPECT_EQ(testing::documented_outcome("ENV-TEMPORARY-FOLDER"), seen) << "outcome: " << seen;
}

// Programs started through this prefix cannot write to a folder of mode 0555: no prefix for
// an ordinary user; for root, setpriv without the capability that overrides permissions.
std::optional<std::vector<std::string>> unprivileged_prefix(const fs::path& closed) {
    // Failing this test means an ordinary user, for whom the folder's mode is enough. Root passes
    // it even at mode 0555 and goes on to setpriv.
    if (::access(closed.c_str(), W_OK) != 0) return std::vector<std::string>{};
    const std::vector<std::string> setpriv = {"/usr/bin/setpriv", "--bounding-set=-dac_override"};
    if (!fs::exists(setpriv[0])) return std::nullopt;
    // Tries the prefix out instead of trusting it: if mkdir still succeeds, the capability is in
    // force after all, so the trial folder is removed and no prefix is offered.
    auto check = testing::run_process(setpriv[0], {setpriv[1], "/bin/mkdir", (closed / "proba").string()});
    if (check.status == 0) {
        fs::remove(closed / "proba");
        return std::nullopt;
    }
    return setpriv;
}

TEST(TerminalEnvironment, PerUserFolderThatCannotHoldTheSchemaFallsBackToTheShippedOne) {
    testing::TempFolder folder;
    const fs::path document = folder.write("poprawny.xml", testing::valid_sample());
    const fs::path read_only = folder.path() / "tylko_do_odczytu";
    fs::create_directories(read_only);
    // Mode 0555: the folder can be listed and entered, but nothing can be created in it.
    fs::permissions(read_only, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const auto prefix = unprivileged_prefix(read_only);
    ASSERT_TRUE(prefix.has_value()) << "cannot drop the right to write everywhere";

    struct Case {
        const char* name;
        fs::path local_app_data;
        int errno_value;
        std::vector<std::string> prefix;
    };
    // A file in the place of a folder stops root as well, since nothing can be created beneath it,
    // so that case needs no prefix. The read-only folder depends on permissions and does.
    const std::vector<Case> cases = {
        {"a file", folder.write("plik", "x"), ENOTDIR, {}},
        {"a read-only folder", read_only, EACCES, *prefix},
    };
    std::string seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The command is put together as prefix, program, arguments, and its first word is then
        // taken off as the executable. With an empty prefix that is the program itself; with
        // setpriv, the program becomes one of setpriv's arguments.
        std::vector<std::string> command = c.prefix;
        command.push_back(VELTRONA_BINARY);
        for (const std::string& argument : {std::string("--xml"), document.string(), std::string("--out"),
                                            (folder.path() / "raport.html").string()})
            command.push_back(argument);
        const std::string program = command.front();
        command.erase(command.begin());
        // No --xsd is given, so the run depends on the per-user folder that LOCALAPPDATA names.
        auto run = testing::run_process(program, command, folder.path().string(),
                                        {{"LOCALAPPDATA", c.local_app_data.string()}});
        const std::string cache = (c.local_app_data / "Veltrona_Dane" / "xsd_v1-1").string();
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(run.err.empty()) << run.err;
        // Ends right after the error number, for example "[Errno 13] " for EACCES, so the system's
        // own wording of the error is not compared.
        const std::string notice = "Nie udalo sie pobrac schematu (Nie mozna zapisac schematu w folderze '" + cache +
                                   "': [Errno " + std::to_string(c.errno_value) + "] ";
        EXPECT_NE(run.out.find(notice), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("uzyto wbudowanego oficjalnego schematu MF w wersji 1-1"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("OK            poprawny.xml  |  XSD=True  bledy=0 ostrzezenia=0"), std::string::npos)
            << run.out;
        seen += std::string(seen.empty() ? "" : "; ") + c.name + ": status " + std::to_string(run.status) +
                ", the folder named with errno " + std::to_string(c.errno_value) + ", the file validated against the shipped schema";
    }
    EXPECT_EQ(testing::documented_outcome("ENV-LOCALAPPDATA-UNUSABLE"), seen) << "outcome: " << seen;
}

}  // namespace
}  // namespace veltrona
