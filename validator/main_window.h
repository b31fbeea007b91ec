#pragma once
// The main window: the file list, the run in the background, the results per file and
// per issue, the report buttons and the update check. Everything here runs on the window
// thread; worker threads only post to `messages`. The App owns its workers: its end asks
// them to stop and waits for them, so none outlives the window.

#include "model/cross_file_result.h"
#include "model/result.h"
#include "outputs/report.h"
#include "platform/https_client.h"
#include "platform/message_queue.h"
#include "platform/tk_interpreter.h"
#include "schema_setup/schema_bundle.h"
#include "schema_setup/schema_fetch.h"
#include "updates/update_check.h"
#include "validator/background_release.h"
#include "validator/findings_view.h"
#include "validator/run_progress.h"
#include "validator/schema_line.h"
#include "validator/typography.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace veltrona::validator {

using SharedResult = std::shared_ptr<const model::FileResult>;

// What the window reaches outside itself. The program uses the defaults; tests point
// the network at loopback servers and install stand-ins in the interpreter.
struct WindowServices {
    schema_setup::SchemaFetch schema_fetch;             // empty: verified HTTPS to the official hosts
    platform::HttpsConnection update_connection;  // default: the system's trust store
    std::string feed_url = std::string(updates::UPDATE_FEED_URL);
    std::function<void(platform::TkInterpreter&)> prepare_interpreter;  // runs before anything is built
    // The official set shipped with the program: the schema when the download fails.
    std::filesystem::path bundled_schema = schema_setup::bundled_schema_folder();
    std::string browser_program = "xdg-open";  // the desktop's opener of addresses
};

// What a message from a worker thread tells the window.
enum class WindowEvent {
    status, checking, file_result, cross_file_result, done, error,  // the validation run
    progress, stopped,                           // how far the run is; the run ended by a stop
    schema_used,                                 // the schema the run validates against
    update_result, update_error,                 // the update check
    schema_source, schema_refreshed, schema_refresh_error,
    report_saved, report_error, browser_error,
    workbook_saved, workbook_error,             // the workbook for a spreadsheet
    comparison_result, comparison_error,        // a correction compared with its original
};

// One message from a worker thread to the window.
struct WindowMessage {
    WindowEvent kind = WindowEvent::status;
    std::string text;
    int index = -1;
    SharedResult result;
    std::vector<SharedResult> results;
    std::optional<updates::UpdateInfo> update;
    outputs::ReportPaths reports;
    std::shared_ptr<const model::CrossFileResult> cross_file;
    RunFigures progress;
    outputs::RunDescription run;  // schema_used: the run's schema, for the report's summary
};

using WindowQueue = platform::MessageQueue<WindowMessage>;

// The images in "assets/" beside the program or in the installed data folder.
std::filesystem::path resource_path(const std::filesystem::path& relative);

struct WindowIcon {
    std::optional<std::string> image;              // Tk image name
    std::optional<std::filesystem::path> icon_file;  // Windows icon file, when it was set
};
WindowIcon apply_window_icon(platform::TkInterpreter& tk, const std::string& window);

// Width and height of the main window for a screen of the given size.
std::pair<int, int> window_size(int screen_width, int screen_height);

class App {
public:
    explicit App(WindowServices services = {});
    App(const App&) = delete;
    App& operator=(const App&) = delete;
    // Stops the run (the files being read end at their next block) and waits for it and for
    // the update check.
    ~App();

    // Runs the event loop until the user closes the window.
    void run();

    platform::TkInterpreter& tk() { return *root; }

    // The file list.
    void add_files();
    void add_folder();
    void insert_files(const std::vector<std::filesystem::path>& paths);
    void clear_files();
    // Takes the chosen files off the list (Delete, or the list's context menu); not during a run.
    // The results go, as when files are added: the checks across files depend on the whole list.
    void remove_selected_files();
    // The previous year's file of the same taxpayer: validated first, the others compared with it.
    void choose_previous_year();
    void clear_previous_year();
    // The chosen file is a correction: asks for the file it corrects and compares the two on a
    // worker; the comparison becomes a row under the files and a section of the report.
    void compare_with_original();
    void reset_results();
    void set_busy(bool busy);

    // The run and the results.
    void validate();
    // Runs `job` on the run's worker; the token tells it that the run is to stop ("Przerwij",
    // or the window closing).
    void start(std::function<std::vector<SharedResult>(std::stop_token)> job);
    // "Przerwij": the files being read end at their next block and are shown as stopped.
    void stop_run();
    // The window's close box: during a run it asks first, and on yes stops the run.
    void close_window();
    void poll();
    void update_file_result(int index, const SharedResult& result);
    void show_issues();
    void open_issue_details();
    // The chosen file's findings, as the list's filters narrow them, to a CSV file chosen in a
    // save dialog.
    void export_findings_csv();
    void save_reports();
    void open_report();
    // "Zapisz do Excela": the results of the run as one workbook, written on a worker.
    void save_workbook();
    void check_updates(bool manual);
    // The schema: a fresh copy of the Ministry's set, or a local file for the next runs.
    void refresh_schema();
    void choose_local_schema();
    void use_official_schema();

    // Widgets.
    const std::string add_files_btn = ".outer.actions.add_files";
    const std::string add_folder_btn = ".outer.actions.add_folder";
    const std::string clear_btn = ".outer.actions.clear";
    const std::string validate_btn = ".outer.actions.validate";
    const std::string stop_btn = ".outer.progress.stop";
    const std::string progress_bar = ".outer.progress.bar";  // bytes read of the files being read
    const std::string xsd_check = ".outer.options.without_xsd";
    const std::string report_btn = ".outer.reports.save";
    const std::string open_btn = ".outer.reports.open";
    const std::string workbook_btn = ".outer.reports.xlsx";
    const std::string compare_btn = ".outer.reports.compare";
    const std::string file_tree = ".outer.panes.files.tree";
    const std::string issue_tree = ".outer.panes.issues.tree";
    const std::string help_menu = ".menubar.help";
    const std::string file_menu = ".outer.panes.files.tree.menu";  // the file list's right-click menu
    const std::string issue_detail = ".outer.panes.issues.detail";  // the whole message of the chosen issue
    // Above the findings: their level, category, a searched text, the counts by code, the export.
    const std::string finding_level_box = ".outer.panes.issues.bar.filters.level";
    const std::string finding_category_box = ".outer.panes.issues.bar.filters.category";
    const std::string finding_search_entry = ".outer.panes.issues.bar.tools.search";
    const std::string findings_by_code_check = ".outer.panes.issues.bar.tools.by_code";
    const std::string export_csv_btn = ".outer.panes.issues.bar.tools.export";
    const std::string schema_label = ".outer.statusbar.schema";      // which schema the runs use
    // Why the shipped set serves when the download failed; stays until its button closes it.
    const std::string schema_notice = ".outer.schema_notice";
    const std::string schema_notice_close_btn = ".outer.schema_notice.close";
    const std::string previous_entry = ".outer.options.previous.file";
    const std::string previous_choose_btn = ".outer.options.previous.choose";
    const std::string previous_clear_btn = ".outer.options.previous.clear";
    // The file list's row of the comparison with the previous year, under the files' rows;
    // the rows of series of periods follow as "seria-1", "seria-2", ...
    static constexpr const char* kCrossFileRow = "porownanie";
    static constexpr const char* kSeriesRowPrefix = "seria-";
    // The row of a correction compared with its original.
    static constexpr const char* kCorrectionRow = "korekta";

    // Bound Tcl variables.
    static constexpr const char* kStatusVariable = "::veltrona::status";
    static constexpr const char* kSummaryVariable = "::veltrona::summary";
    static constexpr const char* kWithoutXsdVariable = "::veltrona::without_xsd";
    static constexpr const char* kSchemaVariable = "::veltrona::schema";
    static constexpr const char* kPreviousYearVariable = "::veltrona::previous_year";
    static constexpr const char* kFindingLevelVariable = "::veltrona::finding_level";
    static constexpr const char* kFindingCategoryVariable = "::veltrona::finding_category";
    static constexpr const char* kFindingSearchVariable = "::veltrona::finding_search";
    static constexpr const char* kFindingsByCodeVariable = "::veltrona::findings_by_code";
    static constexpr const char* kProgressVariable = "::veltrona::progress";  // "Plik 2 z 5 · pozostało ok. 12 s"
    // The progress bar's full length: the bytes are shown in thousandths.
    static constexpr int kProgressSteps = 1000;

    std::vector<std::filesystem::path> files;
    std::vector<SharedResult> results;
    std::map<int, SharedResult> results_by_row;
    std::map<std::string, std::filesystem::path> last_reports;
    outputs::RunDescription last_run;  // the schema of the last run, said by the report's summary
    bool busy = false;
    bool running = false;  // a validation run is on its worker
    std::shared_ptr<WindowQueue> messages = std::make_shared<WindowQueue>();
    bool update_in_progress = false;
    bool update_requested_manually = false;
    bool saving_report = false;        // a report is being written
    bool saving_workbook = false;      // a workbook is being written
    bool refreshing_schema = false;    // the Ministry's set is being downloaded from the menu
    bool comparing = false;            // a correction is being compared with its original
    bool compact = false;              // the window is too short for the full layout (compact_layout.cpp)
    std::optional<std::filesystem::path> local_schema;  // chosen by the user for the next runs
    std::optional<std::filesystem::path> previous_year;  // the previous year's file, when chosen
    // A row under the files for each check across files of the last run: the comparison with
    // the previous year, then the series of periods.
    struct CrossFileRow {
        std::string id;
        model::CrossFileResult result;
        SharedResult view;  // its findings as the issue list and the details dialog take them
    };
    std::vector<CrossFileRow> cross_file_rows;
    Typography fonts;
    std::optional<std::string> app_icon;
    std::optional<std::filesystem::path> app_icon_path;
    std::optional<std::string> logo_image;

    // Palette.
    const std::string bg = "#f7f7fa";
    const std::string navy = "#2f2d5c";
    const std::string gold = "#ab9160";
    const std::string text_color = "#302f4a";

    std::string status();
    std::string summary();
    std::string schema_note();
    bool schema_notice_shown();
    std::string progress_caption();  // the line beside the progress bar
    bool without_xsd();

private:
    void setup_style();
    void build_ui();
    void build_header(const std::string& outer);
    void build_tables(const std::string& outer);
    void build_menu();
    // Ctrl+O, F5, Delete and the file list's context menu, all calling the existing actions.
    void bind_keys();
    void show_file_menu(int x, int y, int screen_x, int screen_y);
    void define_commands();
    void show_about();
    void set_status(const std::string& text);
    void set_summary(const std::string& text);
    void set_state(const std::string& widget, bool enabled);
    void set_waiting_row(int index);
    void set_busy_cursor(bool busy);
    void set_schema_note(const std::string& text);
    // The schema line (schema_notice.cpp): which schema the next run uses and since when.
    void build_schema_notice();
    void show_schema_notice(const std::string& why);
    void official_schema_used(const model::SchemaOrigin& origin);
    void choose_schema_file(const std::filesystem::path& file);
    void refresh_schema_line();
    void show_issue_detail();
    void build_findings_bar(const std::string& bar);
    void arrange_findings_bar(bool two_rows);
    FindingFilter finding_filter();
    void show_code_counts(const std::vector<CodeCount>& counts);
    void size_status_columns();
    void prepare_compact_layout();
    void set_compact(bool compact);
    void show_progress_row();  // hidden between runs in a compact window
    void arrange_options_rows();
    void fit_caption_row();
    void arrange_report_bar(int width);
    void share_panes();
    void finish_report(const WindowMessage& message);
    void finish_workbook(const WindowMessage& message);
    void finish_comparison(const WindowMessage& message);
    void show_browser_error(const std::string& uri);
    void handle(const WindowMessage& message);
    void finish_run(std::vector<SharedResult> finished);
    void finish_stopped_run();
    void end_run();
    void show_progress(const RunFigures& figures);
    void set_summary_of_results();
    std::optional<int> selected_file_row();
    SharedResult selected_shared_result();  // the chosen file's result, shared: the details dialog keeps it
    void put_previous_year_first();
    void show_cross_file_result(const model::CrossFileResult& result);
    const CrossFileRow* cross_file_row(const std::string& id) const;

    WindowServices services_;
    std::unique_ptr<platform::TkInterpreter> root;  // the main window "." and its interpreter
    std::jthread run_worker_;     // the validation run, when one was started
    // Set by "Przerwij" before the stop: the stopped run then says so to the window.
    std::shared_ptr<std::atomic<bool>> stop_answered_ = std::make_shared<std::atomic<bool>>(false);
    std::jthread update_worker_;  // the update check, when one was started
    std::jthread report_worker_;  // the report being written, when one was started
    std::jthread workbook_worker_;  // the workbook being written, when one was started
    std::jthread schema_worker_;  // the schema download asked for from the menu
    std::jthread compare_worker_;  // a correction compared with its original
    BackgroundRelease release_;   // drops the results of earlier runs
    int full_layout_height_ = 0;  // below this height the window is compact
    int compact_height_ = 0;      // the height the compact panes were last shared for
    // The findings the list shows (the chosen result itself, or those of it that the filters
    // let through), which the details dialog walks; the chosen result's counts by code; the
    // codes of the rows of counts; the search waiting for the keys to pause.
    SharedResult shown_findings_;
    std::weak_ptr<const model::FileResult> counted_;
    std::vector<CodeCount> code_counts_;
    std::vector<std::string> shown_codes_;
    std::string search_pending_;
    int findings_bar_rows_ = 0;
    int report_rows_ = 1;         // the report buttons' rows (arrange_report_bar)
    bool privacy_shown_ = true;   // the privacy note beside the report buttons
    SchemaInUse official_schema_;     // the Ministry's set as last seen on disk or in a run
    std::string local_schema_since_;  // when the user chose local_schema
};

// Builds the window with `files` in its list and runs it until the user closes it. Windows
// starts the program with the files dropped on its icon or opened with it.
void gui(const WindowServices& services = {}, const std::vector<std::filesystem::path>& files = {});

}  // namespace veltrona::validator
