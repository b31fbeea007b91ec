// The schema without network: the window falls back on the official set shipped with the
// program and says so, refreshes the set from the Ministry on request, and takes a local
// XSD file when the user chooses one.
#include "window/window_fixture.h"

#include "schema_setup/schema_bundle.h"
#include "support/https_server.h"
#include "support/official_schema.h"

#include <regex>

namespace veltrona::testing {
namespace {

namespace fs = std::filesystem;
using platform::make_tcl_list;
using platform::split_tcl_list;
using namespace std::chrono_literals;

using OfflineSchema = WindowTest;


// `line` is `start` and a local day and time, as "05.01.2027 09:30".
bool said_since(const std::string& line, const std::string& start) {
    return line.rfind(start, 0) == 0 &&
           std::regex_match(line.substr(start.size()), std::regex("[0-9]{2}\\.[0-9]{2}\\.20[0-9]{2} [0-9]{2}:[0-9]{2}"));
}

// Every value the status line takes from now on, in order.
void watch_status(platform::TkInterpreter& tk) {
    tk.eval(R"tcl(
        set ::statuses {}
        trace add variable ::veltrona::status write {apply {{args} { lappend ::statuses $::veltrona::status }}}
    )tcl");
}

void run_one(WindowTest& test, const fs::path& file) {
    queue_answer(test.tk(), "tk_getOpenFile", make_tcl_list({file.string()}));
    test.press(test.app->add_files_btn);
    test.press(test.app->validate_btn);
    ASSERT_TRUE(pump_until(test.tk(), [&] { return !test.app->busy; }, 120s));
}

TEST_F(OfflineSchema, AFirstRunWithoutNetworkUsesTheShippedSetAndSaysSo) {
    services.bundled_schema = VELTRONA_SCHEMA_DIR;  // every connection is refused
    auto& window = open();
    watch_status(tk());
    run_one(*this, folder.write("poprawny.xml", example_text("przyklad_poprawny.xml")));

    EXPECT_TRUE(recorded_calls(tk(), "tk_messageBox").empty());
    EXPECT_EQ(row_values(window.file_tree, "0")[3], "TAK");
    EXPECT_TRUE(fs::exists(schema_setup::default_schema_path()));
    // The line says which schema serves and since when; the note says why, after the run too.
    EXPECT_PRED2(said_since, window.schema_note(), "Schemat: wbudowany MF 1-1, w użyciu od ");
    auto statuses = split_tcl_list(tk().get("::statuses"));
    EXPECT_EQ(statuses.back(), "Kontrola zakończona. Możesz zapisać zbiorczy raport HTML.");
    ASSERT_TRUE(window.schema_notice_shown());
    EXPECT_EQ(tk().call({window.schema_notice + ".text", "cget", "-text"}),
              "Nie udało się pobrać schematu MF (brak połączenia z serwerem MF); użyto wbudowanego "
              "oficjalnego schematu MF w wersji 1-1. Odśwież go: Pomoc → „Pobierz aktualny schemat MF”.");
    // The status line stops short of the note.
    int room = std::stoi(split_tcl_list(tk().call({".outer.status", "cget", "-padding"})).at(2));
    tk().call({"update"});
    EXPECT_GE(room, std::stoi(tk().call({"winfo", "reqwidth", window.schema_label})));
    screenshot(".", "main_window_offline_schema.png");

    // A second run leaves the note; only its button closes it.
    press(window.validate_btn);
    ASSERT_TRUE(pump_until(tk(), [&] { return !window.busy; }, 120s));
    EXPECT_TRUE(window.schema_notice_shown());
    press(window.schema_notice_close_btn);
    EXPECT_FALSE(window.schema_notice_shown());

    // The next start names the set before any run.
    const std::string line = window.schema_note();
    app.reset();
    open();
    EXPECT_EQ(app->schema_note(), line);
    EXPECT_FALSE(app->schema_notice_shown());
}

TEST_F(OfflineSchema, TheMenuRefreshesTheSetOrSaysWhatToDo) {
    auto& window = open();
    auto labels = [&] {
        std::vector<std::string> found;
        int last = std::stoi(tk().call({window.help_menu, "index", "end"}));
        for (int i = 0; i <= last; ++i)
            if (tk().call({window.help_menu, "type", std::to_string(i)}) == "command")
                found.push_back(tk().call({window.help_menu, "entrycget", std::to_string(i), "-label"}));
        return found;
    };
    EXPECT_THAT(labels(), ::testing::Contains("Pobierz aktualny schemat MF"));
    // Through `app`: the window is opened anew below.
    auto refresh = [&] {
        tk().call({app->help_menu, "invoke", "Pobierz aktualny schemat MF"});
        EXPECT_TRUE(app->refreshing_schema);
        ASSERT_TRUE(pump_until(tk(), [&] { return !app->refreshing_schema; }, 120s));
    };

    // Refused: a warning that explains and says what to do, the details after it.
    refresh();
    auto box = recorded_calls(tk(), "tk_messageBox").at(0);
    EXPECT_EQ(box.option("-title"), "Pobieranie schematu MF");
    EXPECT_EQ(box.option("-icon"), "warning");
    EXPECT_THAT(box.option("-message"), ::testing::StartsWith("Brak połączenia z serwerem Ministerstwa Finansów. "));
    EXPECT_THAT(box.option("-message"), ::testing::HasSubstr("\n\nSzczegóły techniczne:\nNie mozna pobrac XSD: https://"));
    EXPECT_EQ(window.status(), "Nie udało się pobrać aktualnego schematu MF.");
    EXPECT_FALSE(fs::exists(schema_setup::default_schema_path()));

    // Reachable: the set is downloaded and installed.
    HttpsTestServer server;
    serve_official_schema(server);
    services.schema_fetch = schema_setup::https_schema_fetch(server.connection());
    app.reset();
    open();
    refresh();
    EXPECT_TRUE(recorded_calls(tk(), "tk_messageBox").empty());
    EXPECT_TRUE(fs::exists(schema_setup::default_schema_path()));
    EXPECT_EQ(app->status(), "Pobrano aktualny schemat MF: " + schema_setup::default_schema_path().string());
    EXPECT_PRED2(said_since, app->schema_note(), "Schemat: MF 1-1, pobrany dnia ");
}

TEST_F(OfflineSchema, ALocalXsdServesTheNextRunsUntilTheOfficialOneIsChosenAgain) {
    fs::path local = schema_setup::install_bundled_schema(folder.path() / "moj_schemat" / "main.xsd", VELTRONA_SCHEMA_DIR);
    services.bundled_schema = folder.path() / "brak_zestawu";
    auto& window = open();
    queue_answer(tk(), "tk_getOpenFile", local.string());
    tk().call({window.help_menu, "invoke", "Wybierz lokalny plik XSD…"});
    auto dialog = recorded_calls(tk(), "tk_getOpenFile").at(0);
    EXPECT_EQ(dialog.option("-title"), "Wybierz lokalny plik schematu XSD");
    EXPECT_THAT(window.schema_note(), ::testing::StartsWith("Schemat: podany plik main.xsd, od "));
    EXPECT_EQ(window.status(), "Kolejne kontrole użyją lokalnego schematu: " + local.string());

    // No download was tried (it would have failed: no network, no shipped set).
    run_one(*this, folder.write("poprawny.xml", example_text("przyklad_poprawny.xml")));
    EXPECT_TRUE(recorded_calls(tk(), "tk_messageBox").empty());
    EXPECT_EQ(row_values(window.file_tree, "0")[3], "TAK");
    EXPECT_EQ(window.results.at(0)->schema_file, fs::canonical(local).string());
    EXPECT_FALSE(fs::exists(schema_setup::default_schema_path()));

    // Ticking the checks without XSD: the line says so, and says the file again once unticked.
    press(window.xsd_check);
    EXPECT_EQ(window.schema_note(), "Schemat: bez XSD (tylko kontrole księgowe)");
    press(window.xsd_check);
    EXPECT_THAT(window.schema_note(), ::testing::StartsWith("Schemat: podany plik main.xsd, od "));

    // Back to the official schema: the next run needs it and, offline, fails.
    tk().call({window.help_menu, "invoke", "Użyj schematu MF"});
    EXPECT_EQ(window.schema_note(), "Schemat: MF, zostanie pobrany przy pierwszej kontroli");
    EXPECT_EQ(tk().call({window.help_menu, "entrycget", "Użyj schematu MF", "-state"}), "disabled");
    press(window.validate_btn);
    ASSERT_TRUE(pump_until(tk(), [&] { return !window.busy; }, 120s));
    auto box = recorded_calls(tk(), "tk_messageBox").at(0);
    EXPECT_THAT(box.option("-message"), ::testing::StartsWith("SchemaSetupError: "));
    // After the error itself, what the user can do.
    EXPECT_THAT(box.option("-message"),
                ::testing::EndsWith("\n\nBrak połączenia z serwerem Ministerstwa Finansów. Sprawdź połączenie z internetem "
                                    "oraz ustawienia zapory sieciowej i serwera proxy, a potem wybierz Pomoc → „Pobierz "
                                    "aktualny schemat MF”."));
}

}  // namespace
}  // namespace veltrona::testing
