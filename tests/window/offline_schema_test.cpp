// The schema without network: the window falls back on the official set shipped with the
// program and says so, refreshes the set from the Ministry on request, and takes a local
// XSD file when the user chooses one.
#include "window/window_fixture.h"

#include "schema_setup/schema_bundle.h"
#include "support/https_server.h"
#include "support/official_schema.h"

namespace veltrona::testing {
namespace {

namespace fs = std::filesystem;
using platform::make_tcl_list;
using platform::split_tcl_list;
using namespace std::chrono_literals;

using OfflineSchema = WindowTest;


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
    EXPECT_EQ(window.schema_note(), "Schemat: wbudowany MF 1-1");
    auto statuses = split_tcl_list(tk().get("::statuses"));
    EXPECT_THAT(statuses, ::testing::Contains(
                              "Nie udało się pobrać schematu MF (brak połączenia z serwerem MF); użyto wbudowanego "
                              "oficjalnego schematu MF w wersji 1-1. Odśwież go: Pomoc → „Pobierz aktualny schemat MF”."));
    EXPECT_EQ(statuses.back(), "Kontrola zakończona. Możesz zapisać zbiorczy raport HTML.");
    // The status line stops short of the note.
    int room = std::stoi(split_tcl_list(tk().call({".outer.status", "cget", "-padding"})).at(2));
    tk().call({"update"});
    EXPECT_GE(room, std::stoi(tk().call({"winfo", "reqwidth", window.schema_label})));
    screenshot(".", "main_window_offline_schema.png");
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
    EXPECT_EQ(app->schema_note(), "Schemat: aktualny oficjalny MF");
}

TEST_F(OfflineSchema, ALocalXsdServesTheNextRunsUntilTheOfficialOneIsChosenAgain) {
    fs::path local = schema_setup::install_bundled_schema(folder.path() / "moj_schemat" / "main.xsd", VELTRONA_SCHEMA_DIR);
    services.bundled_schema = folder.path() / "brak_zestawu";
    auto& window = open();
    queue_answer(tk(), "tk_getOpenFile", local.string());
    tk().call({window.help_menu, "invoke", "Wybierz lokalny plik XSD…"});
    auto dialog = recorded_calls(tk(), "tk_getOpenFile").at(0);
    EXPECT_EQ(dialog.option("-title"), "Wybierz lokalny plik schematu XSD");
    EXPECT_EQ(window.schema_note(), "Schemat: plik lokalny main.xsd");
    EXPECT_EQ(window.status(), "Kolejne kontrole użyją lokalnego schematu: " + local.string());

    // No download was tried (it would have failed: no network, no shipped set).
    run_one(*this, folder.write("poprawny.xml", example_text("przyklad_poprawny.xml")));
    EXPECT_TRUE(recorded_calls(tk(), "tk_messageBox").empty());
    EXPECT_EQ(row_values(window.file_tree, "0")[3], "TAK");
    EXPECT_EQ(window.results.at(0)->schema_file, fs::canonical(local).string());
    EXPECT_FALSE(fs::exists(schema_setup::default_schema_path()));

    // Back to the official schema: the next run needs it and, offline, fails.
    tk().call({window.help_menu, "invoke", "Użyj schematu MF"});
    EXPECT_EQ(window.schema_note(), "");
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
