// A validation run through the window: progress, finished rows, the issue table, the
// details dialog, the report buttons, failures, and file names that look like Tcl.
#include "window/window_fixture.h"

#include "platform/browser.h"
#include "validator/issue_dialog.h"

#include <fstream>

namespace veltrona::testing {
namespace {

namespace fs = std::filesystem;
using platform::make_tcl_list;
using platform::split_tcl_list;
using namespace std::chrono_literals;

using ValidationRun = WindowTest;

std::string example(const std::string& name) {
    return read_text(source_path("examples/" + name));
}

// The valid example with `count` more contractors: big enough to keep a run busy.
fs::path large_file(const fs::path& path, int count) {
    std::string text = example("przyklad_poprawny.xml");
    const std::string anchor = "  <tns:Kontrahent>";
    std::string extra;
    for (int i = 0; i < count; ++i)
        extra += "  <tns:Kontrahent>\n    <tns:T_1>X" + std::to_string(i) +
                 "</tns:T_1>\n    <tns:T_2>PL</tns:T_2>\n    <tns:T_3>9512047831</tns:T_3>\n  </tns:Kontrahent>\n";
    write_text(path, replace_once(text, anchor, extra + anchor));
    return path;
}

void add(WindowTest& test, const std::vector<fs::path>& paths) {
    std::vector<std::string> words;
    for (const auto& path : paths) words.push_back(path.string());
    queue_answer(test.app->tk(), "tk_getOpenFile", make_tcl_list(words));
    test.press(test.app->add_files_btn);
}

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
    fs::path good = folder.write("poprawny.xml", example("przyklad_poprawny.xml"));
    fs::path bad = folder.write("z_bledami.xml", example("przyklad_z_bledami.xml"));
    fs::path big = large_file(folder.path() / "duzy.xml", 200000);
    add(*this, {good, bad, big});
    press(window.validate_btn);

    // While the big file is checked: its row says so and the list can't change.
    ASSERT_TRUE(pump_until(tk(), [&] { return row_values(window.file_tree, "2")[2] == "SPRAWDZANIE..."; }));
    EXPECT_EQ(row_tag(window.file_tree, "2"), "running");
    EXPECT_EQ(window.status(), "Weryfikacja 3/3: duzy.xml");
    for (const auto& widget : {window.add_files_btn, window.add_folder_btn, window.clear_btn, window.xsd_check,
                               window.validate_btn, window.report_btn, window.open_btn})
        EXPECT_FALSE(enabled(widget)) << widget;
    EXPECT_EQ(tk().call({window.help_menu, "entrycget", "0", "-state"}), "normal");
    // Finished rows are already there.
    EXPECT_EQ(row_values(window.file_tree, "0")[2], window.results_by_row.at(0)->status());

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
        EXPECT_EQ(values[2], result.status());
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
    for (const auto& result : window.results) failed += result->status() == "BŁĄD" ? 1 : 0;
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
              (std::vector<std::string>{issue.level, issue.line && *issue.line ? std::to_string(*issue.line) : "—",
                                        issue.category, issue.message}));
    EXPECT_EQ(row_tag(window.issue_tree, "0"), issue.level == "BŁĄD" ? "bad" : "warn");
    screenshot(".", "main_window_after_run.png");

    // Saving: the dialog, the file, the remembered path and the opener.
    fs::path report = folder.path() / "raporty" / "zbiorczy.html";
    fs::create_directories(report.parent_path());
    queue_answer(tk(), "tk_getSaveFile", report.string());
    press(window.report_btn);
    auto save = recorded_calls(tk(), "tk_getSaveFile").at(0);
    EXPECT_EQ(save.option("-title"), "Zapisz zbiorczy raport HTML");
    EXPECT_EQ(save.option("-defaultextension"), ".html");
    EXPECT_THAT(save.option("-initialfile"), ::testing::MatchesRegex("raport_JPK_KR_PD_[0-9]{8}_[0-9]{6}\\.html"));
    ASSERT_TRUE(fs::exists(report));
    EXPECT_NE(read_text(report).find("z_bledami.xml"), std::string::npos);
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
    auto error_box = recorded_calls(tk(), "tk_messageBox").back();
    EXPECT_EQ(error_box.option("-title"), "Błąd zapisu");
    EXPECT_FALSE(error_box.option("-message").empty());
    EXPECT_TRUE(enabled(window.open_btn));
    EXPECT_EQ(window.last_reports.at("html"), report);

    // A new file resets every row and both buttons.
    add(*this, {folder.write("nowy.xml", example("przyklad_poprawny.xml"))});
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
    add(*this, {folder.write("poprawny.xml", example("przyklad_poprawny.xml"))});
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
    auto& window = open();  // no schema on disk, every connection refused
    add(*this, {folder.write("a.xml", example("przyklad_poprawny.xml")), folder.write("b.xml", example("przyklad_z_bledami.xml"))});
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
    auto result = std::make_shared<core::FileResult>(file.string());
    for (int i = 0; i < 450; ++i) {
        result->add(i % 2 ? "OSTRZEŻENIE" : "BŁĄD", "Salda", "SALDO_" + std::to_string(i),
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
    window._update_file_result(0, result);
    tk().call({window.file_tree, "selection", "set", "0"});
    tk().call({"update"});

    auto issue_rows = rows(window.issue_tree);
    ASSERT_EQ(issue_rows.size(), 401u);
    EXPECT_EQ(issue_rows[399], "399");
    EXPECT_EQ(issue_rows[400], "more-report-only");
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

TEST_F(ValidationRun, FileNamesThatLookLikeTclStayText) {
    install_schema();
    auto& window = open();
    const std::string name = "[exec touch PWNED] {x} $env(HOME) \"q\" \\n ; ż ó ł.xml";
    fs::path file = folder.path() / name;
    write_text(file, example("przyklad_poprawny.xml"));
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
