/*
 * Builds the main window in a Tk interpreter and manages the list of files to validate, the choice
 * of last year's file and the reset of results. The constructor sets the Tcl variables and defines
 * the commands, then builds the style and the widgets; from then on clicks, keys and timers come
 * back as ::veltrona:: commands that call App's methods. A file's row in the table has its
 * position in `files` as its id, which ties the selection, the list and results_by_row together,
 * so rows and list must change together. A change to the list or to last year's file goes through
 * reset_results, which drops the old results and returns the rows to waiting. While `busy` is set,
 * the methods that would change the list or that choice do nothing.
 */
#include "validator/main_window.h"

#include "model/constants.h"
#include "platform/browser.h"
#include "platform/shipped_files.h"
#include "platform/system.h"
#include "platform/utf8_path.h"
#include "validator/column_width.h"
#include "validator/message_box.h"

#include <algorithm>

namespace veltrona::validator {
namespace fs = std::filesystem;
using platform::TclWords;

namespace {

// Written out again in kStatusTexts, from which the column's width is measured; a new wording has
// to go into both.
const char* kWaiting = "DO WERYFIKACJI";
const char* kDash = "—";

// One column of a table. The key is the name by which Tk knows the column, the width is in pixels
// before fitting, and the column marked as stretching takes the table's spare width.
struct Column {
    const char* key;
    const char* heading;
    int width;
    bool stretch;
    const char* anchor;
};

// The order is also the order of the values in a row: insert_files and set_waiting_row give the
// name, the folder, the status and three dashes by position, not by key.
const Column kFileColumns[] = {
    {"file", "Plik XML", 300, true, "w"},       {"folder", "Lokalizacja", 245, false, "w"},
    {"status", "Wynik", 138, false, "center"},  {"xsd", "Zgodność XSD", 135, false, "center"},
    {"errors", "Błędy", 72, false, "center"},   {"warnings", "Ostrzeżenia", 115, false, "center"},
};

// show_issue_detail expects four values in a row and reads the description as the fourth, so a
// column added or moved here needs a change there.
const Column kIssueColumns[] = {
    {"level", "Poziom", 108, false, "w"},
    {"line", "Wiersz", 85, false, "w"},
    {"category", "Kategoria", 160, false, "w"},
    {"description", "Opis nieprawidłowości", 630, true, "w"},
};

// Every text a status column can show, so that each column fits its widest one.
constexpr std::string_view kStatusTexts[] = {"DO WERYFIKACJI", "SPRAWDZANIE...", "PRZERWANO", "BŁĄD",
                                             "OSTRZEŻENIA",    "BEZ XSD",        "OK"};
constexpr std::string_view kXsdTexts[] = {"TAK", "NIE", "NIE SPRAWDZANO", "—"};
constexpr std::string_view kCountTexts[] = {"0000000", "—"};  // counts of up to seven digits
constexpr std::string_view kLevelTexts[] = {"BŁĄD", "OSTRZEŻENIE", "INFORMACJA", "OK"};
constexpr std::string_view kLineTexts[] = {"000000000", "—"};  // line numbers of up to nine digits

// The order matters to build_tables: it takes the first entry's colour for stopped files, and for
// the table of findings it skips the first two, leaving "bad", "warn" and "good".
const std::pair<const char*, const char*> kRowTags[] = {
    {"pending", "#69657b"}, {"running", "#66549d"}, {"bad", "#a12b2b"}, {"warn", "#8c650c"}, {"good", "#11613a"},
};

TclWords column_keys(std::span<const Column> columns) {
    TclWords keys;
    for (const auto& column : columns) keys.push_back(column.key);
    return keys;
}

// The tree must already have these columns declared, as the calls address them by key. A
// `min_width` of 0 leaves the toolkit's own minimum in place.
void configure_columns(platform::TkInterpreter& tk, const std::string& tree, std::span<const Column> columns,
                       int min_width) {
    for (const auto& column : columns) {
        tk.call({tree, "heading", column.key, "-text", column.heading});
        TclWords options = {tree, "column", column.key, "-width", std::to_string(column.width), "-stretch",
                            column.stretch ? "1" : "0", "-anchor", column.anchor};
        if (min_width > 0) {
            options.push_back("-minwidth");
            options.push_back(std::to_string(min_width));
        }
        tk.call(options);
    }
}

}  // namespace

fs::path resource_path(const fs::path& relative) {
    return platform::shipped_path(relative);
}

// The image and the icon file are tried independently, and a failure of either doesn't stop the
// window from opening. The result holds what worked, so that the dialogs can use it too.
WindowIcon apply_window_icon(platform::TkInterpreter& tk, const std::string& window) {
    WindowIcon icon;
    fs::path image_file = resource_path("assets/mirvano-znak.png");
    // With an error code the check answers false for a path that can't be examined, instead of
    // throwing.
    std::error_code error;
    if (fs::is_regular_file(image_file, error)) {
        try {
            icon.image = tk.call({"image", "create", "photo", "-file", platform::utf8_of(image_file)});
        } catch (const platform::TclError&) {
            // An unreadable image leaves the toolkit's own icon.
        }
        if (icon.image) {
            try {
                tk.call({"wm", "iconphoto", window, *icon.image});
            } catch (const platform::TclError&) {
                // The image is kept for the dialogs even when this window refuses it.
            }
        }
    }
    // Windows shows the icon file in the title bar and the task bar.
    if (platform::ON_WINDOWS) {
        fs::path icon_file = resource_path("assets/mirvano.ico");
        if (fs::is_regular_file(icon_file, error)) {
            try {
                tk.call({"wm", "iconbitmap", window, platform::utf8_of(icon_file)});
                // Reached only when Tk has taken the file, so a set icon_file means one that
                // worked for this window.
                icon.icon_file = icon_file;
            } catch (const platform::TclError&) {
            }
        }
    }
    return icon;
}

// Leaves a margin around the window, within fixed bounds. A screen of 1366 by 768 gives 1286 and
// 678, which become 1150 (the upper bound) and 700 (the lower one). On a small screen the lower
// bound wins over the margin: 1024 pixels leave 944, but the width is 960.
std::pair<int, int> window_size(int screen_width, int screen_height) {
    return {std::min(1150, std::max(960, screen_width - 80)), std::min(850, std::max(700, screen_height - 90))};
}

App::App(WindowServices services) : services_(std::move(services)) {
    root = std::make_unique<platform::TkInterpreter>();
    auto& tk = *root;
    // An optional hook, run before anything is made in the interpreter by this constructor.
    if (services_.prepare_interpreter) services_.prepare_interpreter(tk);
    tk.call({"wm", "title", ".", "Veltrona"});
    fonts = select_typography(tk);
    auto [width, height] = window_size(std::stoi(tk.call({"winfo", "screenwidth", "."})),
                                        std::stoi(tk.call({"winfo", "screenheight", "."})));
    tk.call({"wm", "geometry", ".", std::to_string(width) + "x" + std::to_string(height)});
    // Below the smallest size that window_size returns, 960 by 700, so the starting size never
    // conflicts with it.
    tk.call({"wm", "minsize", ".", "920", "650"});
    auto icon = apply_window_icon(tk, ".");
    app_icon = icon.image;
    app_icon_path = icon.icon_file;
    // The variables get their values before the widgets that show them exist. For the check box
    // this matters: a ttk check button whose variable is unset starts in the in-between state,
    // neither on nor off.
    tk.set(kStatusVariable, "Wybierz plik XML, aby rozpocząć weryfikację.");
    tk.set(kSummaryVariable, "0 plików · brak wyników");
    tk.set(kWithoutXsdVariable, "0");
    tk.set(kSchemaVariable, "");
    tk.set(kPreviousYearVariable, "");
    tk.set(kProgressVariable, "");
    // The order counts. The style is set up before build_ui, which measures the headings to size
    // the columns, and the compact layout is prepared once the widgets exist.
    define_commands();
    setup_style();
    build_ui();
    prepare_compact_layout();
    // Both timers are in milliseconds, fire once and need the event loop, so neither runs while
    // the constructor is still at work.
    tk.call({"after", "120", "::veltrona::poll"});
    tk.call({"after", "1800", "::veltrona::check_updates_automatic"});
}

void App::run() {
    root->run_until_closed();
}

App::~App() {
    // Both asked first, so that they stop side by side. The run's files being read end at
    // their next block; the update check has no way to stop and ends within its own time-out.
    run_worker_.request_stop();
    update_worker_.request_stop();
    // A worker that was never started isn't joinable, and joining it would throw. Waiting here, in
    // the destructor's body, means that the workers have ended before App's members are destroyed.
    if (run_worker_.joinable()) run_worker_.join();
    if (update_worker_.joinable()) update_worker_.join();
    // The interpreter goes next, and with it the dialogs and their downloads (update_dialog.cpp).
}

void App::define_commands() {
    auto& tk = *root;
    // Turns a method without arguments into a Tcl command that ignores its words and answers with
    // an empty string. The commands hold `this`, so they must not be called once the App is gone.
    auto action = [this](void (App::*method)()) {
        return [this, method](const TclWords&) {
            (this->*method)();
            return std::string();
        };
    };
    tk.define("::veltrona::add_files", action(&App::add_files));
    tk.define("::veltrona::add_folder", action(&App::add_folder));
    tk.define("::veltrona::clear_files", action(&App::clear_files));
    tk.define("::veltrona::choose_previous_year", action(&App::choose_previous_year));
    tk.define("::veltrona::clear_previous_year", action(&App::clear_previous_year));
    tk.define("::veltrona::compare_with_original", action(&App::compare_with_original));
    tk.define("::veltrona::validate", action(&App::validate));
    tk.define("::veltrona::stop_run", action(&App::stop_run));
    tk.define("::veltrona::close_window", action(&App::close_window));
    tk.define("::veltrona::poll", action(&App::poll));
    tk.define("::veltrona::show_issues", action(&App::show_issues));
    tk.define("::veltrona::open_issue_details", action(&App::open_issue_details));
    tk.define("::veltrona::save_reports", action(&App::save_reports));
    tk.define("::veltrona::open_report", action(&App::open_report));
    tk.define("::veltrona::save_workbook", action(&App::save_workbook));
    tk.define("::veltrona::about", action(&App::show_about));
    // The same check under two names: the menu calls this one with true, and the timer set in the
    // constructor calls the other with false.
    tk.define("::veltrona::check_updates_manual", [this](const TclWords&) {
        check_updates(true);
        return std::string();
    });
    tk.define("::veltrona::check_updates_automatic", [this](const TclWords&) {
        check_updates(false);
        return std::string();
    });
    tk.define("::veltrona::refresh_schema", action(&App::refresh_schema));
    tk.define("::veltrona::choose_local_schema", action(&App::choose_local_schema));
    tk.define("::veltrona::use_official_schema", action(&App::use_official_schema));
    tk.define("::veltrona::show_issue_detail", action(&App::show_issue_detail));
    // A pane 900 pixels wide wraps the text at 880. The lower bound of 100 also keeps the value
    // positive, because Tk takes a wrap length of zero or less as no wrapping at all.
    tk.define("::veltrona::wrap_issue_detail", [this](const TclWords& arguments) {
        if (arguments.size() == 1)
            // The pane's width less its padding (8 on each side) and a little room.
            root->call({issue_detail, "configure", "-wraplength",
                        std::to_string(std::max(100, std::stoi(arguments[0]) - 20))});
        return std::string();
    });
    // The report opener; a command of its own so that it can be watched in tests. Answers
    // "0" when the opener can't start; an opener that starts and then fails is reported
    // through the queue.
    tk.define("::veltrona::open_in_browser", [this](const TclWords& arguments) {
        if (arguments.size() != 1) return std::string("0");
        // The callback holds the queue and the address but not the window. It only posts an event,
        // so it makes no Tcl call from wherever it is run.
        auto on_failure = [queue = messages, uri = arguments[0]](int) {
            queue->post({.kind = WindowEvent::browser_error, .text = uri});
        };
        return std::string(platform::open_in_browser(arguments[0], on_failure, services_.browser_program) ? "1" : "0");
    });
}

// Order matters throughout: the packer gives out space in the order of the pack calls, and what
// comes late gets what is left. The tables come last of the packed parts and are the ones that
// shrink and grow with the window.
void App::build_ui() {
    auto& tk = *root;
    const std::string outer = ".outer";
    tk.call({"ttk::frame", outer, "-padding", "20 12"});
    tk.call({"pack", outer, "-fill", "both", "-expand", "1"});

    // The two bottom regions first, so that they stay visible in a small window.
    tk.call({"ttk::label", outer + ".status", "-textvariable", kStatusVariable, "-style", "Subtitle.TLabel",
             "-anchor", "w"});
    // Of the parts packed to the bottom, the first lies lowest: the status line, then the report
    // bar above it, then the progress row.
    tk.call({"pack", outer + ".status", "-side", "bottom", "-fill", "x", "-pady", "5 0"});
    // Which schema the runs use, at the right end of the status line; the status text
    // keeps clear of it (set_schema_note).
    tk.call({"ttk::frame", ".outer.statusbar"});
    tk.call({"ttk::label", schema_label, "-textvariable", kSchemaVariable, "-style", "Subtitle.TLabel", "-anchor", "e"});
    tk.call({"pack", schema_label, "-side", "right"});
    // Placed, not packed, so the note lies over the status line and takes no room of its own in
    // the layout. The coordinates put its right edge at the line's right end, centred in height.
    tk.call({"place", ".outer.statusbar", "-in", outer + ".status", "-relx", "1", "-rely", "0.5", "-anchor", "e"});
    const std::string reports = outer + ".reports";
    tk.call({"ttk::frame", reports});
    tk.call({"pack", reports, "-side", "bottom", "-fill", "x", "-pady", "8 2"});
    // The report buttons start disabled, since there are no results yet; reset_results returns
    // them to this state whenever the results are dropped.
    tk.call({"ttk::button", report_btn, "-text", "Zapisz raport HTML", "-command", "::veltrona::save_reports",
             "-state", "disabled"});
    tk.call({"ttk::button", open_btn, "-text", "Otwórz raport HTML", "-command", "::veltrona::open_report",
             "-state", "disabled"});
    tk.call({"ttk::label", reports + ".privacy", "-text", "Pliki podatników pozostają na tym komputerze.", "-style",
             "Subtitle.TLabel"});
    tk.call({"pack", report_btn, "-side", "left", "-padx", "0 6"});
    tk.call({"ttk::button", compare_btn, "-text", "Porównaj z plikiem pierwotnym…", "-command",
             "::veltrona::compare_with_original", "-state", "disabled"});
    tk.call({"pack", open_btn, "-side", "left"});
    tk.call({"pack", compare_btn, "-side", "left", "-padx", "6 0"});
    tk.call({"ttk::button", workbook_btn, "-text", "Zapisz do Excela", "-command", "::veltrona::save_workbook", "-state",
             "disabled"});
    tk.call({"pack", workbook_btn, "-side", "left", "-padx", "6 0"});
    tk.call({"pack", reports + ".privacy", "-side", "right"});
    // The second row of report buttons, used only when one row can't hold them.
    tk.call({"ttk::frame", reports + ".second"});
    // Asks for the bar's width at the time it runs, so it works with the current width even when
    // several resizes came close together.
    tk.define("::veltrona::arrange_report_bar", [this, reports](const TclWords& arguments) {
        if (arguments.size() == 1 && arguments[0] == reports)
            arrange_report_bar(std::stoi(root->call({"winfo", "width", reports})));
        return std::string();
    });
    tk.call({"bind", reports, "<Configure>", "::veltrona::arrange_report_bar %W"});

    // How far the run is, above the report buttons: the files being read, the files done and
    // the time left, and the button that stops the run.
    const std::string progress = outer + ".progress";
    tk.call({"ttk::frame", progress});
    tk.call({"pack", progress, "-side", "bottom", "-fill", "x", "-pady", "6 0"});
    // The bar counts in kProgressSteps steps rather than in files, so its scale stays the same
    // whatever the length of the list.
    tk.call({"ttk::progressbar", progress_bar, "-orient", "horizontal", "-mode", "determinate", "-style",
             "Brand.Horizontal.TProgressbar", "-maximum", std::to_string(kProgressSteps), "-value", "0"});
    tk.call({"ttk::label", progress + ".text", "-textvariable", kProgressVariable, "-style", "Subtitle.TLabel"});
    tk.call({"ttk::button", stop_btn, "-text", "Przerwij", "-command", "::veltrona::stop_run", "-state", "disabled"});
    tk.call({"pack", stop_btn, "-side", "right", "-padx", "8 0"});
    tk.call({"pack", progress + ".text", "-side", "right", "-padx", "8 0"});
    tk.call({"pack", progress_bar, "-side", "left", "-fill", "x", "-expand", "1"});
    // Replaces Tk's default, which would destroy the window at once when its close button is
    // clicked.
    tk.call({"wm", "protocol", ".", "WM_DELETE_WINDOW", "::veltrona::close_window"});

    build_schema_notice();
    build_header(outer);

    const std::string actions = outer + ".actions";
    tk.call({"ttk::frame", actions});
    tk.call({"pack", actions, "-side", "top", "-fill", "x", "-pady", "0 7"});
    tk.call({"ttk::button", add_files_btn, "-text", "Dodaj pliki XML", "-command", "::veltrona::add_files"});
    tk.call({"ttk::button", add_folder_btn, "-text", "Dodaj folder", "-command", "::veltrona::add_folder"});
    tk.call({"ttk::button", clear_btn, "-text", "Wyczyść listę", "-command", "::veltrona::clear_files"});
    tk.call({"ttk::button", validate_btn, "-text", "ZWERYFIKUJ", "-style", "Accent.TButton", "-command",
             "::veltrona::validate"});
    tk.call({"pack", add_files_btn, "-side", "left", "-padx", "0 7"});
    tk.call({"pack", add_folder_btn, "-side", "left", "-padx", "0 7"});
    tk.call({"pack", clear_btn, "-side", "left", "-padx", "0 12"});
    tk.call({"pack", validate_btn, "-side", "right"});

    const std::string options = outer + ".options";
    tk.call({"ttk::frame", options});
    tk.call({"pack", options, "-side", "top", "-fill", "x", "-pady", "0 7"});
    // The values "1" and "0" are what without_xsd compares with. Tk changes the variable before it
    // calls the command, so the command already sees the new choice.
    tk.call({"ttk::checkbutton", xsd_check, "-text", "Tylko kontrole księgowe (bez walidacji XSD)", "-style",
             "Brand.TCheckbutton", "-variable", kWithoutXsdVariable, "-onvalue", "1", "-offvalue", "0", "-command",
             "::veltrona::refresh_schema_line"});
    tk.call({"pack", xsd_check, "-side", "right", "-padx", "12 0"});
    const std::string previous = options + ".previous";
    tk.call({"ttk::frame", previous});
    tk.call({"pack", previous, "-side", "left", "-fill", "x", "-expand", "1"});
    tk.call({"ttk::label", previous + ".label", "-text", "Plik poprzedniego roku:"});
    // Read-only, so the text changes just through its variable. The path that counts is the one in
    // `previous_year`; this field merely displays it.
    tk.call({"ttk::entry", previous_entry, "-textvariable", kPreviousYearVariable, "-state", "readonly", "-width", "36"});
    tk.call({"ttk::button", previous_choose_btn, "-text", "Wybierz…", "-command", "::veltrona::choose_previous_year"});
    tk.call({"ttk::button", previous_clear_btn, "-text", "Wyczyść", "-command", "::veltrona::clear_previous_year"});
    // The buttons are packed before the field, so that a row too narrow narrows the field, not them.
    tk.call({"pack", previous + ".label", "-side", "left", "-padx", "0 6"});
    tk.call({"pack", previous_clear_btn, "-side", "right"});
    tk.call({"pack", previous_choose_btn, "-side", "right", "-padx", "0 6"});
    tk.call({"pack", previous_entry, "-side", "left", "-fill", "x", "-expand", "1", "-padx", "0 6"});
    // Nothing is chosen yet. Later the button is on while a file is chosen and no run is busy.
    set_state(previous_clear_btn, false);

    const std::string caption = outer + ".caption";
    tk.call({"ttk::frame", caption});
    tk.call({"pack", caption, "-side", "top", "-fill", "x", "-pady", "8 4"});
    tk.call({"ttk::label", caption + ".title", "-text", "PLIKI I WYNIKI KONTROLI", "-font",
             font_spec(fonts.heading, 10, true)});
    tk.call({"ttk::label", caption + ".summary", "-textvariable", kSummaryVariable, "-style", "Subtitle.TLabel"});
    tk.call({"pack", caption + ".title", "-side", "left"});
    tk.call({"pack", caption + ".summary", "-side", "right"});

    build_tables(outer);
    build_menu();
    bind_keys();
}

void App::build_header(const std::string& outer) {
    auto& tk = *root;
    const std::string header = outer + ".header";
    tk.call({"ttk::frame", header, "-style", "Header.TFrame", "-padding", "13 3 12 3"});
    tk.call({"pack", header, "-side", "top", "-fill", "x"});
    const std::string titles = header + ".titles";
    tk.call({"ttk::frame", titles, "-style", "Header.TFrame"});
    tk.call({"ttk::label", titles + ".title", "-text", "Veltrona", "-style", "Title.TLabel"});
    tk.call({"ttk::label", titles + ".subtitle", "-text",
             "XSD MF  |  ZOiS i zapisy  |  salda  |  znaczniki PD i RPD  |  raport HTML", "-style", "HeaderSub.TLabel"});
    tk.call({"pack", titles + ".title", "-side", "top", "-anchor", "w"});
    tk.call({"pack", titles + ".subtitle", "-side", "top", "-anchor", "w", "-pady", "3 0"});

    fs::path logo_file = resource_path("assets/mirvano-logo.png");
    std::error_code error;
    // Without the logo file, or with one that Tk can't read, the header shows a name in text
    // instead. The image's name is kept in the App, and a set logo_image means that the image was
    // made.
    if (fs::is_regular_file(logo_file, error)) {
        try {
            logo_image = tk.call({"image", "create", "photo", "-file", platform::utf8_of(logo_file)});
        } catch (const platform::TclError&) {
            logo_image.reset();
        }
    }
    const std::string logo = header + ".logo";
    if (logo_image) {
        tk.call({"ttk::label", logo, "-image", *logo_image, "-style", "Header.TLabel"});
    } else {
        tk.call({"ttk::label", logo, "-text", "MIRVANO", "-style", "Title.TLabel"});
    }
    // The logo is packed before the titles although it stands to their right: in a narrow window
    // it keeps its width, and the titles are the ones cut.
    tk.call({"pack", logo, "-side", "right", "-padx", "12 0"});
    tk.call({"pack", titles, "-side", "left", "-fill", "x", "-expand", "1", "-pady", "7 0"});

    const std::string rule = outer + ".rule";
    tk.call({"frame", rule, "-height", "2", "-background", gold, "-borderwidth", "0", "-highlightthickness", "0"});
    tk.call({"pack", rule, "-side", "top", "-fill", "x", "-pady", "2 8"});
}

// Each pane's frame is made before the tree and the scrollbars inside it, because Tk needs the
// parent to exist. Both trees must be complete before size_status_columns measures them at the
// end.
void App::build_tables(const std::string& outer) {
    auto& tk = *root;
    const std::string panes = outer + ".panes";
    tk.call({"ttk::panedwindow", panes, "-orient", "vertical"});
    tk.call({"pack", panes, "-side", "top", "-fill", "both", "-expand", "1", "-pady", "0 4"});

    const std::string files_pane = panes + ".files";
    tk.call({"ttk::frame", files_pane, "-style", "Panel.TFrame", "-padding", "8"});
    // "headings" hides Tk's own tree column, so just the declared columns show. "browse" allows
    // one chosen row, which is what the methods that read the selection rely on.
    tk.call({"ttk::treeview", file_tree, "-columns", platform::make_tcl_list(column_keys(kFileColumns)), "-show",
             "headings", "-selectmode", "browse", "-height", "9", "-yscrollcommand", files_pane + ".vscroll set",
             "-xscrollcommand", files_pane + ".hscroll set"});
    tk.call({"ttk::scrollbar", files_pane + ".vscroll", "-orient", "vertical", "-command", file_tree + " yview"});
    tk.call({"ttk::scrollbar", files_pane + ".hscroll", "-orient", "horizontal", "-command", file_tree + " xview"});
    tk.call({"grid", file_tree, "-row", "0", "-column", "0", "-sticky", "nsew"});
    tk.call({"grid", files_pane + ".vscroll", "-row", "0", "-column", "1", "-sticky", "ns"});
    tk.call({"grid", files_pane + ".hscroll", "-row", "1", "-column", "0", "-sticky", "ew"});
    tk.call({"grid", "rowconfigure", files_pane, "0", "-weight", "1"});
    tk.call({"grid", "columnconfigure", files_pane, "0", "-weight", "1"});
    configure_columns(tk, file_tree, kFileColumns, 65);
    for (const auto& [tag, colour] : kRowTags) tk.call({file_tree, "tag", "configure", tag, "-foreground", colour});
    // A file whose reading a stop ended: no result, in the colour of the files still waiting.
    tk.call({file_tree, "tag", "configure", "stopped", "-foreground", kRowTags[0].second});
    tk.call({"bind", file_tree, "<<TreeviewSelect>>", "::veltrona::show_issues"});

    const std::string issues_pane = panes + ".issues";
    tk.call({"ttk::frame", issues_pane, "-style", "Panel.TFrame", "-padding", "8"});
    tk.call({"ttk::label", issues_pane + ".caption", "-text",
             "NIEPRAWIDŁOWOŚCI WYBRANEGO PLIKU — dwukrotne kliknięcie otwiera szczegóły techniczne", "-style",
             "Panel.TLabel"});
    // No selection mode is given, so Tk's default allows several chosen rows; show_issue_detail
    // then shows the first.
    tk.call({"ttk::treeview", issue_tree, "-columns", platform::make_tcl_list(column_keys(kIssueColumns)), "-show",
             "headings", "-height", "7", "-yscrollcommand", issues_pane + ".vscroll set"});
    tk.call({"ttk::scrollbar", issues_pane + ".vscroll", "-orient", "vertical", "-command", issue_tree + " yview"});
    tk.call({"grid", issues_pane + ".caption", "-row", "0", "-column", "0", "-columnspan", "2", "-sticky", "w",
             "-pady", "0 5"});
    build_findings_bar(issues_pane + ".bar");
    tk.call({"grid", issues_pane + ".bar", "-row", "1", "-column", "0", "-columnspan", "2", "-sticky", "ew", "-pady",
             "0 5"});
    tk.call({"grid", issue_tree, "-row", "2", "-column", "0", "-sticky", "nsew"});
    tk.call({"grid", issues_pane + ".vscroll", "-row", "2", "-column", "1", "-sticky", "ns"});
    // Row 2 holds the table and takes the spare height, while the caption, the bar above and the
    // message below keep their own.
    tk.call({"grid", "rowconfigure", issues_pane, "2", "-weight", "1"});
    tk.call({"grid", "columnconfigure", issues_pane, "0", "-weight", "1"});
    configure_columns(tk, issue_tree, kIssueColumns, 0);
    // The whole message of the chosen issue, wrapped to the pane's width: the table's
    // column shows only what fits.
    tk.call({"ttk::label", issue_detail, "-style", "Panel.TLabel", "-font", font_spec(fonts.body, 10), "-foreground",
             text_color, "-justify", "left", "-anchor", "w", "-wraplength", "900"});
    tk.call({"grid", issue_detail, "-row", "3", "-column", "0", "-columnspan", "2", "-sticky", "ew", "-pady", "6 0"});
    tk.call({"bind", issues_pane, "<Configure>", "::veltrona::wrap_issue_detail %w"});
    tk.call({"bind", issue_tree, "<<TreeviewSelect>>", "::veltrona::show_issue_detail"});
    tk.call({"bind", issue_tree, "<Return>", "::veltrona::open_issue_details"});
    tk.call({"bind", issue_tree, "<KP_Enter>", "::veltrona::open_issue_details"});
    for (const auto& [tag, colour] : std::span(kRowTags).subspan(2))
        tk.call({issue_tree, "tag", "configure", tag, "-foreground", colour});
    tk.call({"bind", issue_tree, "<Double-1>", "::veltrona::open_issue_details"});

    // Extra height is shared out by weight: of 100 pixels gained, the files get 60 and the
    // findings 40.
    tk.call({panes, "add", files_pane, "-weight", "3"});
    tk.call({panes, "add", issues_pane, "-weight", "2"});
    size_status_columns();
}

// Each column is first fitted to its heading alone. The columns with a known set of texts are then
// measured again with those texts, and the second width replaces the first, so this pass has to
// come last.
void App::size_status_columns() {
    auto& tk = *root;
    auto fit = [&](const std::string& tree, std::span<const Column> columns, const char* key,
                   std::span<const std::string_view> texts) {
        for (const auto& column : columns) {
            // Compared as text: comparing the two plain pointers would depend on where the
            // literals are stored.
            if (std::string_view(column.key) != key) continue;
            int width = fitted_column_width(tk, tree, column.heading, texts, column.width);
            tk.call({tree, "column", key, "-width", std::to_string(width)});
        }
    };
    // Every heading fits its column, in the heading font at the screen's scaling.
    for (const auto& column : kFileColumns) fit(file_tree, kFileColumns, column.key, {});
    for (const auto& column : kIssueColumns) fit(issue_tree, kIssueColumns, column.key, {});
    fit(file_tree, kFileColumns, "status", kStatusTexts);
    fit(file_tree, kFileColumns, "xsd", kXsdTexts);
    fit(file_tree, kFileColumns, "errors", kCountTexts);
    fit(file_tree, kFileColumns, "warnings", kCountTexts);
    fit(issue_tree, kIssueColumns, "level", kLevelTexts);
    fit(issue_tree, kIssueColumns, "line", kLineTexts);
}

// Without tear-off lines the entries are numbered from 0, and the separator counts as one of them.
// "Użyj schematu MF" is thus entry 5 of the help menu, which matters to code that addresses an
// entry by number.
void App::build_menu() {
    auto& tk = *root;
    tk.call({"menu", ".menubar", "-tearoff", "0"});
    tk.call({"menu", help_menu, "-tearoff", "0"});
    tk.call({".menubar", "add", "cascade", "-label", "Pomoc", "-menu", help_menu});
    tk.call({help_menu, "add", "command", "-label", "Sprawdź aktualizacje", "-command",
             "::veltrona::check_updates_manual"});
    tk.call({help_menu, "add", "command", "-label", "O programie", "-command", "::veltrona::about"});
    tk.call({help_menu, "add", "separator"});
    tk.call({help_menu, "add", "command", "-label", "Pobierz aktualny schemat MF", "-command",
             "::veltrona::refresh_schema"});
    tk.call({help_menu, "add", "command", "-label", "Wybierz lokalny plik XSD…", "-command",
             "::veltrona::choose_local_schema"});
    tk.call({help_menu, "add", "command", "-label", "Użyj schematu MF", "-command", "::veltrona::use_official_schema",
             "-state", "disabled"});
    tk.call({".", "configure", "-menu", ".menubar"});
}

void App::show_about() {
    std::string text = std::string(model::APP_NAME) + " " + std::string(model::APP_VERSION) + "\n" +
                       std::string(model::SCHEMA_VERSION) + "\n\nPliki podatników pozostają na tym komputerze.";
    message_box(*root, ".", "info", "O programie", text);
}

// This and the next getters read the Tcl variables that the labels show, so there is no second
// copy of the texts to keep in step.
std::string App::status() {
    return root->get(kStatusVariable);
}

std::string App::summary() {
    return root->get(kSummaryVariable);
}

std::string App::schema_note() {
    return root->get(kSchemaVariable);
}

std::string App::progress_caption() {
    return root->get(kProgressVariable);
}

bool App::without_xsd() {
    return root->get(kWithoutXsdVariable) == "1";
}

void App::set_status(const std::string& text) {
    root->set(kStatusVariable, text);
}

void App::set_summary(const std::string& text) {
    root->set(kSummaryVariable, text);
    // The new text can be longer or shorter than the old one, so the row is fitted again after
    // each change.
    fit_caption_row();
}

// Meant for buttons and check boxes. On the read-only field of last year's file, "normal" would
// let the user type into it.
void App::set_state(const std::string& widget, bool enabled) {
    root->call({widget, "configure", "-state", enabled ? "normal" : "disabled"});
}

void App::add_files() {
    // Ctrl+O reaches here while the button is disabled.
    if (busy) return;
    // With -multiple the answer is a Tcl list, in which a path with spaces is one quoted element,
    // so it has to be split as a list and not at spaces. A cancelled dialog gives an empty list,
    // and insert_files then changes nothing.
    auto chosen = root->call({"tk_getOpenFile", "-parent", ".", "-multiple", "1", "-title", "Wybierz pliki JPK_KR_PD",
                              "-filetypes",
                              // Both letter cases: names are compared as written on most systems.
                              platform::make_tcl_list({platform::make_tcl_list({"Pliki XML", "*.xml *.XML"}),
                                                       platform::make_tcl_list({"Wszystkie pliki", "*.*"})})});
    std::vector<fs::path> paths;
    for (auto& path : platform::split_tcl_list(chosen)) paths.push_back(platform::path_of_utf8(path));
    insert_files(paths);
}

// Has no test of `busy` itself; insert_files makes it, and a choice made during a run is dropped
// there.
void App::add_folder() {
    auto chosen = root->call({"tk_chooseDirectory", "-parent", ".", "-title", "Wybierz folder z plikami XML"});
    if (chosen.empty()) return;
    std::vector<fs::path> paths;
    std::error_code error;
    const fs::path folder = platform::path_of_utf8(chosen);
    // Looks at the folder itself and not at its subfolders. An error while reading ends the loop
    // without an exception, and the files found up to then are still added.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        // A separate error code, so that one entry whose kind can't be read is passed over without
        // ending the loop.
        std::error_code kind_error;
        if (!entry->is_regular_file(kind_error)) continue;
        std::string extension = platform::utf8_of(entry->path().extension());
        // The characters go through unsigned char because tolower is undefined for negative
        // values, which bytes of non-ASCII letters can be. "a.XML" and "a.Xml" are accepted this
        // way.
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension == ".xml") paths.push_back(entry->path());
    }
    // A directory is listed in no particular order; sorting gives the rows the same order each
    // time.
    std::sort(paths.begin(), paths.end());
    insert_files(paths);
}

// Adds the paths that aren't on the list yet. One new file is enough to drop the results of the
// whole list, while a call that brings just duplicates leaves them alone and says so. An empty
// `paths` changes nothing, not even the status.
void App::insert_files(const std::vector<fs::path>& paths) {
    if (busy) return;
    bool added = false;
    for (const auto& path : paths) {
        std::error_code error;
        // Two spellings of one path have to compare equal: "x/../a.xml" and "a.xml" in the same
        // folder both give the same absolute path, with links resolved where they exist. If that
        // fails, the path is cleaned up by its text alone.
        fs::path absolute = fs::weakly_canonical(fs::absolute(path, error), error);
        if (error) absolute = fs::absolute(path).lexically_normal();
        if (std::find(files.begin(), files.end(), absolute) != files.end()) continue;
        files.push_back(absolute);
        // The new file's position becomes the row's id: the fifth file gets "4". selected_file_row
        // turns it back into a position.
        int index = static_cast<int>(files.size()) - 1;
        root->call({file_tree, "insert", "", "end", "-id", std::to_string(index), "-values",
                    platform::make_tcl_list({platform::utf8_of(absolute.filename()),
                                             platform::utf8_of(absolute.parent_path()), kWaiting, kDash, kDash, kDash}),
                    "-tags", "pending"});
        added = true;
    }
    if (added) {
        reset_results();
        set_status("Wybrano " + std::to_string(files.size()) + " plików do kontroli.");
    } else if (!paths.empty()) {
        set_status("Wszystkie wskazane pliki są już na liście.");
    }
}

// The row must already exist under this id, since Tk reports an error for an unknown item. All six
// values are replaced, along with the tag that gives the colour.
void App::set_waiting_row(int index) {
    const fs::path& path = files[static_cast<std::size_t>(index)];
    root->call({file_tree, "item", std::to_string(index), "-values",
                platform::make_tcl_list(
                    {platform::utf8_of(path.filename()), platform::utf8_of(path.parent_path()), kWaiting, kDash, kDash,
                     kDash}),
                "-tags", "pending"});
}

// Returns the window to the state before a run, keeping the files themselves. The rows in the
// table must match `files` when this is called, as the loop below rewrites one row for each file.
void App::reset_results() {
    // Freeing a large run gives its spools back chunk by chunk: that happens off this thread.
    BackgroundRelease::Results old = std::move(results);
    for (auto& [row, result] : results_by_row) old.push_back(std::move(result));
    // A moved-from vector has no promised content, so it is cleared explicitly. The map still has
    // its keys with null results and needs the same.
    results.clear();
    results_by_row.clear();
    for (auto& row : cross_file_rows) {
        old.push_back(std::move(row.view));
        // clear_files removes all rows before it comes here, and deleting an item that is already
        // gone would be a Tcl error.
        if (root->call({file_tree, "exists", row.id}) == "1") root->call({file_tree, "delete", row.id});
    }
    cross_file_rows.clear();
    release_.release(std::move(old));
    // Called after the results are gone, so the table of findings doesn't show those of a dropped
    // run.
    show_issues();
    for (int index = 0; index < static_cast<int>(files.size()); ++index) set_waiting_row(index);
    set_summary(files.empty() ? "0 plików · brak wyników" : std::to_string(files.size()) + " plików · do weryfikacji");
    set_state(report_btn, false);
    set_state(open_btn, false);
    set_state(compare_btn, false);
    set_state(workbook_btn, false);
    last_reports.clear();
}

// The list is emptied and the rows are deleted before reset_results, which would otherwise try to
// rewrite rows that no longer exist.
void App::clear_files() {
    if (busy) return;
    files.clear();
    root->call({file_tree, "delete", root->call({file_tree, "children", ""})});
    reset_results();
    set_status("Lista wyczyszczona.");
}

// The flag matters as much as the disabled buttons, because a keyboard shortcut reaches the
// methods past them. The button that clears last year's file comes back only if a file is chosen.
void App::set_busy(bool value) {
    busy = value;
    for (const auto& widget : {add_files_btn, add_folder_btn, clear_btn, xsd_check, validate_btn, previous_choose_btn})
        set_state(widget, !busy);
    set_state(previous_clear_btn, !busy && previous_year.has_value());
}

void App::set_schema_note(const std::string& text) {
    auto& tk = *root;
    tk.set(kSchemaVariable, text);
    // The status text stops short of the note instead of running under it.
    int room = 0;
    if (!text.empty()) {
        // The lookup is empty when the style sets no font; the text is then measured in Tk's
        // default font.
        std::string font = tk.call({"ttk::style", "lookup", "Subtitle.TLabel", "-font"});
        room = std::stoi(tk.call({"font", "measure", font.empty() ? "TkDefaultFont" : font, "-displayof", ".", text})) + 16;
    }
    // The padding is left, top, right, bottom. A note 200 pixels wide reserves 216 on the right,
    // and an empty note reserves nothing.
    tk.call({".outer.status", "configure", "-padding", "0 0 " + std::to_string(room) + " 0"});
}

void App::set_busy_cursor(bool value) {
    // An empty cursor name makes a window use its parent's cursor again.
    for (const auto& window : {std::string("."), std::string(".outer"), file_tree, issue_tree})
        root->call({window, "configure", "-cursor", value ? "watch" : ""});
}

// With nothing chosen, or with a row that doesn't have the four values, the text stays empty, so
// an old message doesn't linger.
void App::show_issue_detail() {
    std::string text;
    auto selected = platform::split_tcl_list(root->call({issue_tree, "selection"}));
    if (!selected.empty()) {
        auto values = platform::split_tcl_list(root->call({issue_tree, "item", selected.front(), "-values"}));
        if (values.size() == 4) text = values[3];
    }
    root->call({issue_detail, "configure", "-text", text});
}

// Empty both without a selection and for a row that belongs to no file. That test has to come
// before stoi, which would throw on an id that isn't a number.
std::optional<int> App::selected_file_row() {
    auto selection = platform::split_tcl_list(root->call({file_tree, "selection"}));
    // The rows of checks across files are no file's rows.
    if (selection.empty() || cross_file_row(selection.front()) != nullptr) return std::nullopt;
    return std::stoi(selection.front());
}

// Null when nothing is chosen or the chosen file has no result yet. The caller gets its own share
// of the result, which therefore stays valid even if reset_results drops the run meanwhile.
SharedResult App::selected_shared_result() {
    auto selection = platform::split_tcl_list(root->call({file_tree, "selection"}));
    if (selection.empty()) return nullptr;
    if (const CrossFileRow* row = cross_file_row(selection.front())) return row->view;
    auto found = results_by_row.find(std::stoi(selection.front()));
    return found == results_by_row.end() ? nullptr : found->second;
}

// The pointer leads into cross_file_rows and is valid only until that vector changes, so it
// shouldn't be kept. Null means that the id isn't one of these rows.
const App::CrossFileRow* App::cross_file_row(const std::string& id) const {
    for (const auto& row : cross_file_rows)
        if (row.id == id) return &row;
    return nullptr;
}

void App::choose_previous_year() {
    if (busy) return;
    // Without -multiple the answer is a plain path and not a list, so it isn't split. An empty
    // answer means that the dialog was cancelled, and the earlier choice stays.
    std::string chosen = root->call(
        {"tk_getOpenFile", "-parent", ".", "-title", "Wybierz plik JPK_KR_PD z poprzedniego roku", "-filetypes",
         platform::make_tcl_list({platform::make_tcl_list({"Pliki XML", "*.xml *.XML"})})});
    if (chosen.empty()) return;
    // Normalised as the list's files are, so that the same file on the list is recognised.
    std::error_code error;
    fs::path absolute = fs::weakly_canonical(fs::absolute(platform::path_of_utf8(chosen), error), error);
    if (error) absolute = fs::absolute(platform::path_of_utf8(chosen)).lexically_normal();
    previous_year = absolute;
    root->set(kPreviousYearVariable, platform::utf8_of(absolute));
    set_state(previous_clear_btn, true);
    // The results on screen were made with another file for comparison, or with none, so they no
    // longer fit the choice.
    reset_results();
    set_status("Bilans otwarcia plików z listy zostanie porównany z bilansem zamknięcia pliku " +
               platform::utf8_of(absolute.filename()) + ".");
}

void App::clear_previous_year() {
    // Without a chosen file there is nothing to undo, and the results on screen are kept.
    if (busy || !previous_year) return;
    previous_year.reset();
    root->set(kPreviousYearVariable, "");
    set_state(previous_clear_btn, false);
    reset_results();
    set_status("Kolejne kontrole nie będą porównywać plików z poprzednim rokiem.");
}

// The previous year's file is validated as the run's first file, once even when it is on the list.
void App::put_previous_year_first() {
    // `previous_year` must be set. Erasing before inserting leaves the file on the list once: A,
    // B, P with P as last year's file becomes P, A, B.
    std::erase(files, *previous_year);
    files.insert(files.begin(), *previous_year);
    // The files have moved to new positions, so the old ids no longer match them and the rows are
    // all made again. The new rows have just an id and stay blank until something fills them, as
    // set_waiting_row does.
    root->call({file_tree, "delete", root->call({file_tree, "children", ""})});
    for (std::size_t index = 0; index < files.size(); ++index)
        root->call({file_tree, "insert", "", "end", "-id", std::to_string(index)});
}

void gui(const WindowServices& services, const std::vector<std::filesystem::path>& files) {
    App app(services);
    // The given files are on the list before the event loop starts. When the window is closed run
    // returns, and App's destructor then waits for the workers, so this function can end a little
    // after the window has gone.
    app.insert_files(files);
    app.run();
}

}  // namespace veltrona::validator
