#include "window/window_fixture.h"

#include "schema_setup/schema.h"
#include "schema_setup/schema_bundle.h"
#include "support/https_server.h"
#include "support/process.h"

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace veltrona::testing {
namespace fs = std::filesystem;

ScopedEnvironment::ScopedEnvironment(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
    // The old text is copied before the variable is changed, because the pointer from getenv may
    // not survive setenv. A variable that was not set leaves previous_ empty, which differs from
    // one set to an empty text.
    if (const char* old = std::getenv(name_.c_str())) previous_ = old;
    if (value) {
        ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

ScopedEnvironment::~ScopedEnvironment() {
    if (previous_) {
        ::setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

void install_stand_ins(platform::TkInterpreter& tk, bool browser) {
    // Answers wait in one queue per dialog, first in, first out: with "a" and "b" queued for
    // tk_getSaveFile, the calls return "a", "b" and then an empty string, which is what Tk's file
    // dialogs return on cancel. A message box without a queued answer returns ok instead.
    tk.eval(R"tcl(
namespace eval ::standin {
    variable calls {}
    variable answers [dict create]
    proc record {kind arguments} {
        variable calls
        variable answers
        lappend calls [list $kind $arguments]
        if {[dict exists $answers $kind] && [llength [dict get $answers $kind]] > 0} {
            set queued [dict get $answers $kind]
            dict set answers $kind [lrange $queued 1 end]
            return [lindex $queued 0]
        }
        return ""
    }
}
proc ::tk_getOpenFile {args} { ::standin::record tk_getOpenFile $args }
proc ::tk_getSaveFile {args} { ::standin::record tk_getSaveFile $args }
proc ::tk_chooseDirectory {args} { ::standin::record tk_chooseDirectory $args }
proc ::tk_messageBox {args} {
    set answer [::standin::record tk_messageBox $args]
    if {$answer eq ""} { return ok }
    return $answer
}
)tcl");
    if (browser) tk.eval("proc ::veltrona::open_in_browser {uri} { ::standin::record open_in_browser [list $uri] }");
}

std::string RecordedCall::option(const std::string& name) const {
    // Stopping one short of the end keeps i + 1 in range, so an option standing last without a
    // value gives an empty text, as a missing one does.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i] == name) return arguments[i + 1];
    return {};
}

std::vector<RecordedCall> recorded_calls(platform::TkInterpreter& tk, const std::string& kind) {
    std::vector<RecordedCall> calls;
    // The record is a list within a list: each entry holds exactly two words, the kind and the
    // argument list, so words[0] and words[1] exist. The argument list needs a second split.
    for (const auto& entry : platform::split_tcl_list(tk.get("::standin::calls"))) {
        auto words = platform::split_tcl_list(entry);
        if (!kind.empty() && words[0] != kind) continue;
        calls.push_back({words[0], platform::split_tcl_list(words[1])});
    }
    return calls;
}

void queue_answer(platform::TkInterpreter& tk, const std::string& kind, const std::string& answer) {
    // The answer is added as one list element, so a path with spaces or brackets comes back whole.
    tk.call({"dict", "lappend", "::standin::answers", kind, answer});
}

bool pump_until(platform::TkInterpreter& tk, const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // limit of zero.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (!tk.do_one_event(false)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void pump_for(platform::TkInterpreter& tk, std::chrono::milliseconds time) {
    auto until = std::chrono::steady_clock::now() + time;
    // The extra second keeps the limit behind the awaited moment, so the wait normally ends
    // through its condition.
    pump_until(tk, [&] { return std::chrono::steady_clock::now() >= until; }, time + std::chrono::seconds(1));
}

fs::path large_file(const fs::path& path, int count) {
    std::string text = example_text("przyklad_poprawny.xml");
    const std::string anchor = "  <tns:Kontrahent>";
    std::string extra;
    for (int i = 0; i < count; ++i)
        extra += "  <tns:Kontrahent>\n    <tns:T_1>X" + std::to_string(i) +
                 "</tns:T_1>\n    <tns:T_2>PL</tns:T_2>\n    <tns:T_3>9512047831</tns:T_3>\n  </tns:Kontrahent>\n";
    // The anchor is put back after the new entries, so the example's own contractor stays,
    // preceded by X0, X1 and so on.
    write_text(path, replace_once(text, anchor, extra + anchor));
    return path;
}

platform::HttpsConnection refused_connection() {
    const std::uint16_t port = closed_loopback_port();
    platform::HttpsConnection connection;
    for (const char* host : {"www.gov.pl", "gov.pl", "crd.gov.pl", "www.crd.gov.pl", "aktualizacje.veltrona.pl",
                             "pliki.veltrona.pl"})
        connection.loopback_ports[host] = port;
    connection.time_limit = std::chrono::seconds(5);
    return connection;
}

void WindowTest::SetUp() {
    local_app_data = std::make_unique<ScopedEnvironment>("LOCALAPPDATA", (folder.path() / "appdata").string());
    auto refused = refused_connection();
    services.update_connection = refused;
    services.schema_fetch = schema_setup::https_schema_fetch(refused);
}

void WindowTest::TearDown() {
    // The window goes first, while LOCALAPPDATA still points into the temporary folder; its
    // destructor never sees the restored value.
    app.reset();
    local_app_data.reset();
}

validator::App& WindowTest::open() {
    app = std::make_unique<validator::App>(services);
    install_stand_ins(app->tk(), stand_in_browser);
    app->tk().call({"update"});
    return *app;
}

std::vector<std::string> WindowTest::row_values(const std::string& tree, const std::string& row) {
    return platform::split_tcl_list(tk().call({tree, "item", row, "-values"}));
}

std::string WindowTest::row_tag(const std::string& tree, const std::string& row) {
    return tk().call({tree, "item", row, "-tags"});
}

std::vector<std::string> WindowTest::rows(const std::string& tree) {
    return platform::split_tcl_list(tk().call({tree, "children", ""}));
}

bool WindowTest::enabled(const std::string& widget) {
    return tk().call({widget, "instate", "!disabled"}) == "1";
}

// The official set, installed in the per-user folder as the program itself installs it.
void WindowTest::install_schema() { schema_setup::install_bundled_schema(schema_setup::default_schema_path(), VELTRONA_SCHEMA_DIR); }

void WindowTest::press(const std::string& button) {
    tk().call({button, "invoke"});
}

void WindowTest::add_files(const std::vector<fs::path>& paths) {
    std::vector<std::string> words;
    for (const auto& path : paths) words.push_back(path.string());
    // All the paths form one queued answer, itself a Tcl list, since a single dialog call returns
    // the whole choice. It must be queued before the press, or the dialog appears cancelled.
    queue_answer(tk(), "tk_getOpenFile", platform::make_tcl_list(words));
    press(app->add_files_btn);
}

std::vector<std::string> WindowTest::first_finding_of(const std::string& file_row) {
    auto& window = *app;
    tk().call({window.file_tree, "selection", "set", file_row});
    // The tree reports a new selection through an event. Handling it here lets the list of
    // findings change before its rows are read.
    tk().call({"update"});
    const auto issue_rows = rows(window.issue_tree);
    if (issue_rows.empty()) return {};
    return row_values(window.issue_tree, issue_rows[0]);
}

std::string WindowTest::saved_report(const std::filesystem::path& path) {
    queue_answer(tk(), "tk_getSaveFile", path.string());
    press(app->report_btn);
    EXPECT_TRUE(pump_until(tk(), [&] { return !app->saving_report; }, std::chrono::seconds(60)));
    return read_text(path);
}

void WindowTest::expect_cross_file_row(const std::string& row, const std::string& finding,
                                       const std::string& section_id, const std::filesystem::path& report) {
    // Its findings are listed as a file's are.
    const auto first = first_finding_of(row);
    // An empty result, meaning no findings row was shown, stops here before first[0] and first[3]
    // are read.
    ASSERT_EQ(first.size(), 4u);
    if (finding.empty()) {
        EXPECT_EQ(first[0], "OK");
    } else {
        EXPECT_EQ(first[0], "BŁĄD");
        EXPECT_THAT(first[3], ::testing::HasSubstr(finding));
    }
    const std::string html = saved_report(report);
    EXPECT_NE(html.find("<section id=\"" + section_id + "\""), std::string::npos);
    if (!finding.empty()) {
        EXPECT_NE(html.find(finding), std::string::npos);
    }
}

void WindowTest::screenshot(const std::string& window, const std::string& name) {
    tk().call({"update"});
    fs::create_directories(VELTRONA_SCREENSHOTS);
    // This is the identifier of the outermost frame, so decorations added by a window manager are
    // in the picture too.
    std::string id = tk().call({"wm", "frame", window});
    // ImageMagick's screen grabber, found on the PATH.
    std::string import = "import";
    if (const char* path = std::getenv("PATH")) {
        std::string folders = path;
        // With "/a:/b" the starts are 0 and 3, and then 6 passes the length 5 and ends the loop.
        // The <= also admits an empty last entry, which gives the relative path "import", looked
        // up in the current folder.
        for (std::size_t start = 0; start <= folders.size();) {
            std::size_t end = folders.find(':', start);
            if (end == std::string::npos) end = folders.size();
            fs::path candidate = fs::path(folders.substr(start, end - start)) / "import";
            if (::access(candidate.c_str(), X_OK) == 0) {
                import = candidate.string();
                break;
            }
            start = end + 1;
        }
    }
    auto outcome = run_process(import, {"-window", id, (fs::path(VELTRONA_SCREENSHOTS) / name).string()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
}

}  // namespace veltrona::testing
