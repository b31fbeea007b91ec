// Which schema the runs use, always in the status line, and why the shipped set serves when
// the download failed, in a note that stays above the report buttons until it is closed.
#include "platform/utf8_path.h"
#include "schema_setup/schema.h"
#include "schema_setup/schema_bundle.h"
#include "validator/main_window.h"
#include "validator/network_failure_text.h"

#include <ctime>

namespace veltrona::validator {

void App::build_schema_notice() {
    auto& tk = *root;
    tk.call({"ttk::frame", schema_notice, "-style", "Notice.TFrame", "-padding", "10 6"});
    tk.call({"ttk::label", schema_notice + ".text", "-style", "Notice.TLabel", "-justify", "left", "-anchor", "w",
             "-wraplength", "760"});
    tk.call({"ttk::button", schema_notice_close_btn, "-text", "Zamknij", "-command", "::veltrona::dismiss_schema_notice"});
    tk.call({"pack", schema_notice_close_btn, "-side", "right", "-padx", "10 0"});
    tk.call({"pack", schema_notice + ".text", "-side", "left", "-fill", "x", "-expand", "1"});
    tk.define("::veltrona::dismiss_schema_notice", [this](const platform::TclWords&) {
        root->call({"pack", "forget", schema_notice});
        return std::string();
    });
    tk.define("::veltrona::refresh_schema_line", [this](const platform::TclWords&) {
        refresh_schema_line();
        return std::string();
    });
    official_schema_ = installed_schema_in_use(schema_setup::default_schema_path());
    refresh_schema_line();
}

void App::show_schema_notice(const std::string& why) {
    auto& tk = *root;
    const std::string cause = network_failure_cause(why).value_or("serwer MF niedostępny");
    tk.call({schema_notice + ".text", "configure", "-text",
             "Nie udało się pobrać schematu MF (" + cause + "); użyto wbudowanego oficjalnego schematu MF w wersji " +
                 std::string(schema_setup::BUNDLED_SCHEMA_VERSION) +
                 ". Odśwież go: Pomoc → „Pobierz aktualny schemat MF”."});
    if (tk.call({"winfo", "manager", schema_notice}).empty())
        tk.call({"pack", schema_notice, "-side", "bottom", "-fill", "x", "-pady", "6 0", "-after", ".outer.reports"});
}

bool App::schema_notice_shown() {
    return !root->call({"winfo", "manager", schema_notice}).empty();
}

void App::official_schema_used(const model::SchemaOrigin& origin) {
    official_schema_ = official_schema_in_use(origin);
    refresh_schema_line();
}

void App::choose_schema_file(const std::filesystem::path& file) {
    local_schema = file;
    local_schema_since_ = local_moment(std::time(nullptr));
    refresh_schema_line();
}

void App::refresh_schema_line() {
    SchemaInUse shown = official_schema_;
    if (without_xsd()) {
        shown = {.kind = SchemaInUse::Kind::without_xsd};
    } else if (local_schema) {
        shown = {.kind = SchemaInUse::Kind::given_file,
                 .since = local_schema_since_,
                 .file = platform::utf8_of(local_schema->filename())};
    }
    set_schema_note(schema_line_text(shown));
}

}  // namespace veltrona::validator
