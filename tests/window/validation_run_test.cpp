// A validation run through the window: progress, finished rows, the issue table, the
// details dialog, the report buttons, failures, and file names that look like Tcl.
#include "window/window_fixture.h"

#include "platform/browser.h"
#include "run/ordered_jobs.h"
#include "support/hostile_inputs_table.h"
#include "support/raw_finding.h"
#include "validator/issue_dialog.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

namespace veltrona::testing {
namespace {

namespace fs = std::filesystem;
using platform::make_tcl_list;
using platform::split_tcl_list;
using namespace std::chrono_literals;

using ValidationRun = WindowTest;


void add(WindowTest& test, const std::vector<fs::path>& paths) { test.add_files(paths); }

TEST_F(ValidationRun, AnEmptyListAnswersWithABoxAndNothingElse) {
    auto& window = open();
    press(window.validate_btn);
    auto boxes = recorded_calls(tk(), "tk_messageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].option("-title"), "Brak plików");
    EXPECT_EQ(boxes[0].option("-message"), "Wybierz co najmniej jeden plik XML.");
    EXPECT_FALSE(window.busy);
    EXPECT_EQ(window.status(), "Wybierz plik XML, aby rozpocząć weryfikację.");
}

TEST_F(ValidationRun, ValidatesInTheBackgroundAndStaysResponsive) {
    install_schema();
    auto& window = open();
    fs::path good = folder.write("poprawny.xml", example_text("przyklad_poprawny.xml"));
    fs::path bad = folder.write("z_bledami.xml", example_text("przyklad_z_bledami.xml"));
    fs::path big = large_file(folder.path() / "duzy.xml", 200000);
    add(*this, {good, bad, big});
    press(window.validate_btn);

    // While the big file is checked: its row says so and the list can't change. Files are read
    // at once, so the status may name the big file a moment after its row does, and the small
    // first file's result may come a moment later still.
    ASSERT_TRUE(pump_until(tk(), [&] {
        return row_values(window.file_tree, "2")[2] == "SPRAWDZANIE..." && window.status() == "Weryfikacja 3/3: duzy.xml" &&
               window.results_by_row.count(0) == 1;
    }));
    EXPECT_EQ(row_tag(window.file_tree, "2"), "running");
    for (const auto& widget : {window.add_files_btn, window.add_folder_btn, window.clear_btn, window.xsd_check,
                               window.validate_btn, window.report_btn, window.open_btn})
        EXPECT_FALSE(enabled(widget)) << widget;
    EXPECT_EQ(tk().call({window.help_menu, "entrycget", "0", "-state"}), "normal");
    // Finished rows are already there.
    EXPECT_EQ(row_values(window.file_tree, "0")[2], model::status_text(window.results_by_row.at(0)->status()));

    // The window keeps answering: a command scheduled every 50 ms never waits 250 ms.
    tk().eval(R"tcl(
        set ::ticks {}
        proc ::tick {} { lappend ::ticks [clock milliseconds]; after 50 ::tick }
        ::tick
    )tcl");
    ASSERT_TRUE(pump_until(tk(), [&] { return !window.busy; }, 300s));
    tk().eval("after cancel ::tick");
    auto ticks = split_tcl_list(tk().get("::ticks"));
    ASSERT_GE(ticks.size(), 3u) << "the big file was validated too quickly to watch the window";
    long longest = 0;
    for (std::size_t i = 1; i < ticks.size(); ++i) longest = std::max(longest, std::stol(ticks[i]) - std::stol(ticks[i - 1]));
    EXPECT_LT(longest, 250) << "longest gap between scheduled commands, ms";

    ASSERT_EQ(window.results.size(), 3u);
    for (int row = 0; row < 3; ++row) {
        const auto& result = *window.results[static_cast<std::size_t>(row)];
        auto values = row_values(window.file_tree, std::to_string(row));
        EXPECT_EQ(values[2], model::status_text(result.status()));
        EXPECT_EQ(values[3], result.xsd_valid.value() ? "TAK" : "NIE");
        EXPECT_EQ(values[4], std::to_string(result.errors()));
        EXPECT_EQ(values[5], std::to_string(result.warnings()));
        EXPECT_EQ(window.results_by_row.at(row).get(), &result);  // the same object in both places
    }
    EXPECT_EQ(row_values(window.file_tree, "1")[2], "BŁĄD");
    EXPECT_EQ(row_tag(window.file_tree, "1"), "bad");
    std::int64_t warnings = 0;
    for (const auto& result : window.results) warnings += result->warnings();
    int failed = 0;
    for (const auto& result : window.results) failed += result->status() == model::Status::error ? 1 : 0;
    EXPECT_EQ(window.summary(), "3 plików · " + std::to_string(failed) + " z błędami · 0 bez XSD · " +
                                    std::to_string(warnings) + " ostrzeżeń");
    EXPECT_EQ(window.status(), "Kontrola zakończona. Możesz zapisać zbiorczy raport HTML.");
    EXPECT_TRUE(enabled(window.report_btn));
    EXPECT_FALSE(enabled(window.open_btn));
    EXPECT_TRUE(enabled(window.validate_btn));
    // No row was chosen: the first one is, and its issues are shown.
    EXPECT_EQ(tk().call({window.file_tree, "selection"}), "0");
    const auto& first = *window.results[0];
    auto issue_rows = rows(window.issue_tree);
    if (first.issues.empty()) {
        ASSERT_EQ(issue_rows.size(), 1u);
        EXPECT_EQ(row_values(window.issue_tree, issue_rows[0]),
                  (std::vector<std::string>{"OK", "—", "—", "Nie stwierdzono nieprawidłowości w wykonywanych kontrolach."}));
    } else {
        EXPECT_EQ(issue_rows.size(), first.issues.size());
    }

    // The file with errors: one row per finding, level, line, category and the whole message.
    tk().call({window.file_tree, "selection", "set", "1"});
    tk().call({"update"});
    const auto& failed_result = *window.results[1];
    issue_rows = rows(window.issue_tree);
    ASSERT_EQ(issue_rows.size(), failed_result.issues.size());
    const auto& issue = failed_result.issues[0];
    EXPECT_EQ(row_values(window.issue_tree, "0"),
              (std::vector<std::string>{model::level_text(issue.level), issue.line && *issue.line ? std::to_string(*issue.line) : "—",
                                        issue.category, issue.message}));
    EXPECT_EQ(row_tag(window.issue_tree, "0"), issue.level == model::LEVEL_ERROR ? "bad" : "warn");
    screenshot(".", "main_window_after_run.png");

    // Saving: the dialog, the file, the remembered path and the opener.
    fs::path report = folder.path() / "raporty" / "zbiorczy.html";
    fs::create_directories(report.parent_path());
    queue_answer(tk(), "tk_getSaveFile", report.string());
    press(window.report_btn);
    ASSERT_TRUE(pump_until(tk(), [&] { return !window.saving_report; }, 60s));
    auto save = recorded_calls(tk(), "tk_getSaveFile").at(0);
    EXPECT_EQ(save.option("-title"), "Zapisz zbiorczy raport HTML");
    EXPECT_EQ(save.option("-defaultextension"), ".html");
    EXPECT_THAT(save.option("-initialfile"), ::testing::MatchesRegex("raport_JPK_KR_PD_[0-9]{8}_[0-9]{6}\\.html"));
    ASSERT_TRUE(fs::exists(report));
    EXPECT_NE(read_text(report).find("z_bledami.xml"), std::string::npos);
    // The summary on top names the schema the run used.
    EXPECT_NE(read_text(report).find("Schemat: oficjalny zestaw Ministerstwa Finansów (JPK_KR_PD(1), XSD v1-1)"),
              std::string::npos);
    EXPECT_EQ(window.status(), "Zapisano raport HTML: " + report.string());
    auto done_box = recorded_calls(tk(), "tk_messageBox").back();
    EXPECT_EQ(done_box.option("-title"), "Gotowe");
    EXPECT_EQ(done_box.option("-message"), "Zapisano jeden zbiorczy raport HTML dla 3 plików.\n" + report.string());
    EXPECT_TRUE(enabled(window.open_btn));
    press(window.open_btn);
    auto opened = recorded_calls(tk(), "open_in_browser");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].arguments, (std::vector<std::string>{platform::file_uri(report)}));
    EXPECT_EQ(opened[0].arguments[0].rfind("file:///", 0), 0u);

    // Cancelling a second save leaves both buttons as they were.
    press(window.report_btn);
    EXPECT_TRUE(enabled(window.open_btn));
    // A save that fails keeps the earlier report openable.
    fs::path blocked = folder.write("plik", "x") / "raport.html";
    queue_answer(tk(), "tk_getSaveFile", blocked.string());
    press(window.report_btn);
    ASSERT_TRUE(pump_until(tk(), [&] { return !window.saving_report; }, 60s));
    auto error_box = recorded_calls(tk(), "tk_messageBox").back();
    EXPECT_EQ(error_box.option("-title"), "Błąd zapisu");
    EXPECT_FALSE(error_box.option("-message").empty());
    EXPECT_TRUE(enabled(window.open_btn));
    EXPECT_EQ(window.last_reports.at("html"), report);

    // A new file resets every row and both buttons.
    add(*this, {folder.write("nowy.xml", example_text("przyklad_poprawny.xml"))});
    for (const auto& row : rows(window.file_tree)) {
        EXPECT_EQ(row_values(window.file_tree, row)[2], "DO WERYFIKACJI");
        EXPECT_EQ(row_tag(window.file_tree, row), "pending");
    }
    EXPECT_TRUE(rows(window.issue_tree).empty());
    EXPECT_FALSE(enabled(window.report_btn));
    EXPECT_FALSE(enabled(window.open_btn));
    EXPECT_EQ(window.summary(), "4 plików · do weryfikacji");
}

TEST_F(ValidationRun, WithoutXsdNoSchemaIsNeeded) {
    auto& window = open();  // no schema installed and no network
    add(*this, {folder.write("poprawny.xml", example_text("przyklad_poprawny.xml"))});
    tk().set(validator::App::kWithoutXsdVariable, "1");
    press(window.validate_btn);
    ASSERT_TRUE(pump_until(tk(), [&] { return !window.busy; }));
    auto values = row_values(window.file_tree, "0");
    EXPECT_EQ(values[3], "NIE SPRAWDZANO");
    EXPECT_EQ(row_tag(window.file_tree, "0"), values[2] == "BŁĄD" ? "bad" : "warn");
    EXPECT_THAT(window.summary(), ::testing::StartsWith("1 plików · "));
    EXPECT_THAT(window.summary(), ::testing::HasSubstr(" · 1 bez XSD · "));
    EXPECT_TRUE(recorded_calls(tk(), "tk_messageBox").empty());
}

TEST_F(ValidationRun, AFailedSchemaDownloadAbandonsTheRun) {
    services.bundled_schema = folder.path() / "brak_zestawu";  // nor a shipped set to fall back on
    auto& window = open();  // no schema on disk, every connection refused
    add(*this, {folder.write("a.xml", example_text("przyklad_poprawny.xml")), folder.write("b.xml", example_text("przyklad_z_bledami.xml"))});
    press(window.validate_btn);
    ASSERT_TRUE(pump_until(tk(), [&] { return !recorded_calls(tk(), "tk_messageBox").empty(); }, 60s));
    auto box = recorded_calls(tk(), "tk_messageBox").at(0);
    EXPECT_EQ(box.option("-title"), "Błąd");
    EXPECT_EQ(box.option("-icon"), "error");
    EXPECT_THAT(box.option("-message"), ::testing::StartsWith("SchemaSetupError: "));
    EXPECT_FALSE(window.busy);
    EXPECT_EQ(window.status(), "Nie udało się zakończyć kontroli.");
    for (const auto& row : rows(window.file_tree)) EXPECT_EQ(row_values(window.file_tree, row)[2], "DO WERYFIKACJI");
    EXPECT_TRUE(window.results.empty());
    EXPECT_FALSE(enabled(window.report_btn));
    EXPECT_FALSE(enabled(window.open_btn));
    EXPECT_TRUE(enabled(window.validate_btn));
}

TEST_F(ValidationRun, ManyIssuesShowTheFirst400AndTheDetailsDialog) {
    auto& window = open();
    fs::path file = folder.write("wiele.xml", "<x/>");
    add(*this, {file});
    auto result = std::make_shared<model::FileResult>(file.string());
    for (int i = 0; i < 450; ++i) {
        add_raw_finding(*result, i % 2 ? model::LEVEL_WARNING : model::LEVEL_ERROR, "Salda", "SALDO_" + std::to_string(i),
                        "Saldo nie zgadza się (konto 201-" + std::to_string(i) + ") po zamknięciu (konto 201-" +
                            std::to_string(i) + ")",
                        {.line = i == 0 ? std::optional<long>(0) : std::optional<long>(100 + i),
                         .column = 7,
                         .path = "/JPK/ZOiS7[" + std::to_string(i + 1) + "]",
                         .technical = i == 3 ? "" : "Element 'S_9': wartość niepoprawna",
                         .account_number = "201-" + std::to_string(i),
                         .account_name = i == 3 ? "" : "Rozrachunki z odbiorcami",
                         .field_path = "ZOiS7/S_9",
                         .field_value = i == 3 ? std::optional<std::string>("") : std::optional<std::string>("12,5")});
    }
    window.update_file_result(0, result);
    tk().call({window.file_tree, "selection", "set", "0"});
    tk().call({"update"});

    auto issue_rows = rows(window.issue_tree);
    ASSERT_EQ(issue_rows.size(), 401u);
    // What the list leaves out is said above the findings.
    EXPECT_EQ(issue_rows[0], "more-report-only");
    EXPECT_EQ(issue_rows[400], "399");
    EXPECT_EQ(row_values(window.issue_tree, "more-report-only"),
              (std::vector<std::string>{"INFORMACJA", "—", "RAPORT",
                                        "W oknie pokazano 400 z 450 komunikatów. Wszystkie znajdują się w raporcie HTML."}));
    EXPECT_EQ(row_tag(window.issue_tree, "more-report-only"), "good");
    EXPECT_EQ(row_values(window.issue_tree, "0")[1], "—");  // line 0
    EXPECT_EQ(row_tag(window.issue_tree, "1"), "warn");
    EXPECT_EQ(row_values(window.issue_tree, "1")[3], "Saldo nie zgadza się (konto 201-1) po zamknięciu (konto 201-1)");

    // A double click on the information row opens nothing.
    auto dialogs = [&] {
        std::vector<std::string> found;
        for (const auto& child : split_tcl_list(tk().call({"winfo", "children", "."})))
            if (child.rfind(".issue", 0) == 0) found.push_back(child);
        return found;
    };
    tk().call({window.issue_tree, "selection", "set", "more-report-only"});
    window.open_issue_details();
    EXPECT_TRUE(dialogs().empty());

    // On a finding: the dialog with its caption, account, short description and diagnostics.
    tk().call({window.issue_tree, "see", "1"});
    tk().call({"update"});
    tk().call({window.issue_tree, "selection", "set", "1"});
    auto bbox = split_tcl_list(tk().call({window.issue_tree, "bbox", "1"}));
    ASSERT_EQ(bbox.size(), 4u);
    // Two quick clicks at the row, as the mouse makes them.
    const std::string x = std::to_string(std::stoi(bbox[0]) + 5), y = std::to_string(std::stoi(bbox[1]) + 5);
    for (int click = 0; click < 2; ++click) {
        tk().call({"event", "generate", window.issue_tree, "<ButtonPress-1>", "-x", x, "-y", y});
        tk().call({"event", "generate", window.issue_tree, "<ButtonRelease-1>", "-x", x, "-y", y});
    }
    tk().call({"update"});
    ASSERT_EQ(dialogs().size(), 1u);
    std::string dialog = dialogs()[0];
    EXPECT_EQ(tk().call({"wm", "title", dialog}), "Szczegóły błędu — Salda");
    EXPECT_EQ(tk().call({dialog + ".header.caption", "cget", "-text"}), "OSTRZEŻENIE · Salda · wiersz 101");
    EXPECT_EQ(tk().call({dialog + ".header.account", "cget", "-text"}), "Konto: 201-1 — Rozrachunki z odbiorcami");
    EXPECT_EQ(tk().call({dialog + ".header.description", "cget", "-text"}), "Saldo nie zgadza się po zamknięciu");
    std::string details = tk().call({dialog + ".area.text", "get", "1.0", "end-1c"});
    EXPECT_EQ(details,
              "Plik: " + file.string() +
                  "\nPole XML: ZOiS7/S_9\nBłędna wartość: 12,5\nWiersz: 101\nKolumna: 7\nXPath: /JPK/ZOiS7[2]\nKod kontroli: "
                  "SALDO_1\n\nOryginalny komunikat techniczny:\nElement 'S_9': wartość niepoprawna");
    EXPECT_EQ(tk().call({dialog + ".area.text", "cget", "-state"}), "disabled");
    EXPECT_EQ(tk().call({"wm", "transient", dialog}), ".");
    EXPECT_EQ(tk().call({"wm", "minsize", dialog}), "640 420");
    EXPECT_EQ(tk().call({"winfo", "width", dialog}), "930");
    EXPECT_EQ(tk().call({dialog + ".header.description", "cget", "-wraplength"}), "894");
    screenshot(dialog, "issue_details_dialog.png");

    tk().call({dialog + ".commands.copy", "invoke"});
    EXPECT_EQ(tk().call({"clipboard", "get"}),
              "OSTRZEŻENIE · Salda · wiersz 101\nKonto: 201-1 — Rozrachunki z odbiorcami\nSaldo nie zgadza się po "
              "zamknięciu\n\n" + details);
    EXPECT_EQ(tk().call({"winfo", "exists", dialog}), "1");

    // Made narrow, the description and the account wrap inside the header.
    tk().call({"wm", "geometry", dialog, "640x420"});
    ASSERT_TRUE(pump_until(tk(), [&] { return tk().call({"winfo", "width", dialog}) == "640"; }));
    tk().call({"update"});
    EXPECT_EQ(tk().call({dialog + ".header.description", "cget", "-wraplength"}), "604");
    EXPECT_EQ(tk().call({dialog + ".header.account", "cget", "-wraplength"}), "604");

    tk().call({dialog + ".commands.close", "invoke"});
    EXPECT_TRUE(dialogs().empty());
}

// A long run and the window destroyed: the App's end stops the run and waits for it, so no
// worker outlives the window (and, in the programs, main). The files are read at once, one
// per core: those being read at the close end at their next block without a result (their
// reading may have ended between the count below and the close, and one more with them),
// none after them.
TEST_F(ValidationRun, ClosingTheWindowDuringARunEndsItsWorkerWithTheApp) {
    constexpr int kFiles = 600;
    install_schema();
    auto& window = open();
    // One file under many names: a run far longer than the wait allowed for the close.
    fs::path first = large_file(folder.path() / "duzy_0.xml", 5000);
    std::vector<fs::path> listed = {first};
    for (int i = 1; i < kFiles; ++i) {
        listed.push_back(folder.path() / ("duzy_" + std::to_string(i) + ".xml"));
        fs::create_hard_link(first, listed.back());
    }
    add(*this, listed);
    press(window.validate_btn);
    ASSERT_TRUE(pump_until(tk(), [&] { return window.status().starts_with("Weryfikacja "); }, 60s));

    std::shared_ptr<validator::WindowQueue> queue = window.messages;
    // Results already waiting in the queue were checked before the close, though not shown yet.
    std::size_t shown = window.results_by_row.size();
    while (auto message = queue->try_take()) shown += message->kind == validator::WindowEvent::file_result ? 1 : 0;
    const std::size_t allowed = static_cast<std::size_t>(run::default_jobs()) + 1;
    tk().call({"after", "0", "destroy ."});  // what the close box does
    window.run();
    auto closed = std::chrono::steady_clock::now();
    app.reset();
    auto waited = std::chrono::steady_clock::now() - closed;
    // Only the test still holds the queue when no worker runs any more.
    const bool worker_ended = queue.use_count() == 1;
    std::size_t checked = shown;
    bool finished = false;
    while (auto message = queue->try_take()) {
        checked += message->kind == validator::WindowEvent::file_result ? 1 : 0;
        finished = finished || message->kind == validator::WindowEvent::done || message->kind == validator::WindowEvent::error ||
                   message->kind == validator::WindowEvent::stopped;
    }

    EXPECT_TRUE(worker_ended) << "a worker still held the window's queue after the App was gone";
    EXPECT_LT(waited, 10s);
    EXPECT_LE(checked, shown + allowed) << "files checked after the close";
    EXPECT_FALSE(finished);
    const std::string seen = std::string("the App's end returned ") + (waited < 10s ? "within" : "after") +
                             " 10 s; its worker " + (worker_ended ? "had ended" : "was still running") + "; " +
                             (checked <= shown + allowed ? "at most" : "more than") +
                             " the files being read then (one per core) and one more checked after the close, " +
                             (finished ? "an" : "no") + " end-of-run message";
    EXPECT_EQ(documented_outcome("WINDOW-CLOSE-DURING-RUN"), seen) << "outcome: " << seen;
}

// A program started in the background with its output in files; killed if it is still
// running when the object goes.
class BackgroundProgram {
public:
    BackgroundProgram(const std::string& program, const fs::path& folder) : err_(folder / "stderr.txt") {
        std::vector<std::string> words = {program};
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        // Its update check goes to a closed local proxy, never out.
        std::vector<std::string> variables = {"https_proxy=http://127.0.0.1:1", "HTTPS_PROXY=http://127.0.0.1:1"};
        std::vector<char*> envp;
        for (auto& variable : variables) envp.push_back(variable.data());
        for (char** entry = environ; *entry != nullptr; ++entry) envp.push_back(*entry);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawn_file_actions_addopen(&actions, 1, (folder / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~BackgroundProgram() {
        if (pid_ <= 0 || status_) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    pid_t pid() const { return pid_; }
    // The exit status (128 + signal when killed), once the program has ended within `limit`.
    std::optional<int> wait(std::chrono::milliseconds limit) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!status_ && pid_ > 0) {
            int raw = 0;
            if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
                status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            } else if (std::chrono::steady_clock::now() > deadline) {
                break;
            } else {
                std::this_thread::sleep_for(20ms);
            }
        }
        return status_;
    }
    std::string err() const { return fs::exists(err_) ? read_text(err_) : std::string(); }

private:
    fs::path err_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Both programs with the window, driven from this process through Tk's "send" (the window
// belongs to the program's own thread), closed during a long run: each ends promptly, with
// status 0 and nothing on its error stream (no sanitizer report, no terminate message).
TEST_F(ValidationRun, TheProgramsEndPromptlyWhenTheWindowIsClosedDuringARun) {
    constexpr int kFiles = 600;
    install_schema();  // in LOCALAPPDATA, which the programs inherit
    fs::path first = large_file(folder.path() / "duzy_0.xml", 5000);
    std::vector<std::string> listed = {first.string()};
    for (int i = 1; i < kFiles; ++i) {
        fs::path link = folder.path() / ("duzy_" + std::to_string(i) + ".xml");
        fs::create_hard_link(first, link);
        listed.push_back(link.string());
    }
    platform::TkInterpreter here;
    here.call({"wm", "withdraw", "."});
    for (const std::string program : {VELTRONA_BINARY, VELTRONA_WINDOW_BINARY}) {
        SCOPED_TRACE(program);
        TempFolder work;
        BackgroundProgram running(program, work.path());
        ASSERT_GT(running.pid(), 0);
        // The program's interpreter: the one that answers with the program's process id.
        std::string other;
        for (int i = 0; i < 300 && other.empty() && !running.wait(0ms); ++i) {
            for (const auto& name : split_tcl_list(here.call({"winfo", "interps"}))) {
                if (name == here.call({"tk", "appname"})) continue;
                try {
                    if (here.call({"send", name, "pid"}) == std::to_string(running.pid())) other = name;
                } catch (const platform::TclError&) {
                    // Not yet ready, or a window of an earlier program going away.
                }
            }
            if (other.empty()) std::this_thread::sleep_for(100ms);
        }
        ASSERT_FALSE(other.empty()) << running.err();
        auto send = [&](const platform::TclWords& command) { return here.call({"send", other, make_tcl_list(command)}); };
        send({"proc", "::tk_getOpenFile", "args", make_tcl_list({"return", make_tcl_list(listed)})});
        send({"proc", "::tk_messageBox", "args", "return ok"});
        send({".outer.actions.add_files", "invoke"});
        send({".outer.actions.validate", "invoke"});
        auto status = [&] { return send({"set", validator::App::kStatusVariable}); };
        for (int i = 0; i < 600 && !status().starts_with("Weryfikacja "); ++i) std::this_thread::sleep_for(100ms);
        ASSERT_THAT(status(), ::testing::StartsWith("Weryfikacja "));

        send({"after", "0", "destroy ."});  // answered first, then the window goes
        auto ended = running.wait(10s);
        ASSERT_TRUE(ended.has_value()) << "still running 10 s after the window was closed";
        EXPECT_EQ(*ended, 0);
        // Nothing, apart from the leak checker's list of the suppressions it used in a
        // sanitizer build (a block between two lines of dashes, then an empty line).
        std::string err = running.err();
        const std::string dashes = std::string(53, '-') + "\n";
        if (auto list = err.find(dashes + "Suppressions used:"); list != std::string::npos) {
            auto end = err.find(dashes + "\n", list + dashes.size());
            if (end != std::string::npos) err.erase(list, end + dashes.size() + 1 - list);
        }
        EXPECT_EQ(err, "");
    }
}

TEST_F(ValidationRun, FileNamesThatLookLikeTclStayText) {
    install_schema();
    auto& window = open();
    const std::string name = "[exec touch PWNED] {x} $env(HOME) \"q\" \\n ; ż ó ł.xml";
    fs::path file = folder.path() / name;
    write_text(file, example_text("przyklad_poprawny.xml"));
    add(*this, {file});
    EXPECT_EQ(row_values(window.file_tree, "0")[0], name);
    press(window.validate_btn);
    ASSERT_TRUE(pump_until(tk(), [&] { return !window.busy; }, 120s));
    EXPECT_EQ(row_values(window.file_tree, "0")[0], name);
    EXPECT_NE(row_values(window.file_tree, "0")[2], "DO WERYFIKACJI");
    EXPECT_EQ(window.results.at(0)->filename, file.string());
    EXPECT_FALSE(fs::exists(folder.path() / "PWNED"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "PWNED"));
}

}  // namespace
}  // namespace veltrona::testing
