// The window's run in the background, the results view, the report buttons and the
// update check.
#include "accounting/options.h"
#include "model/constants.h"
#include "outputs/report.h"
#include "pipeline/pipeline.h"
#include "platform/atomic_file.h"
#include "platform/browser.h"
#include "platform/errors.h"
#include "platform/local_time.h"
#include "platform/polish_plural.h"
#include "platform/utf8_path.h"
#include "run/file_run.h"
#include "run/ordered_jobs.h"
#include "run/schema_choice.h"
#include "schema_setup/schema.h"
#include "schema_setup/schema_download.h"
#include "validator/issue_dialog.h"
#include "validator/main_window.h"
#include "validator/message_box.h"
#include "validator/network_failure_text.h"
#include "validator/update_dialog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace veltrona::validator {
namespace fs = std::filesystem;

namespace {

const char* kDash = "—";

// Puts the exception's type before its message, for errors that bring no sentence meant for the
// user.
std::string failure_text(const std::exception& error) {
    return platform::exception_type_name(error) + ": " + error.what();
}

// Three answers, not two: no value means the file was not checked against a schema, which is
// different from failing the check.
std::string xsd_word(const std::optional<bool>& valid) {
    if (!valid) return "NIE SPRAWDZANO";
    return *valid ? "TAK" : "NIE";
}

// Any status other than error and ok is shown as a warning. The names returned are row tags of the
// file list.
std::string status_tag(model::Status status) {
    if (status == model::Status::error) return "bad";
    if (status == model::Status::ok) return "good";
    return "warn";
}

// "raport_JPK_KR_PD_20261215_093005.html" at the local time of the click.
std::string proposed_report_name() {
    return "raport_JPK_KR_PD_" + platform::local_time_text("%Y%m%d_%H%M%S") + ".html";
}

// Thrown on the worker when the run is asked to stop ("Przerwij", or the window closing).
using run::RunStopped;

void stop_if_asked(const std::stop_token& stop) {
    if (stop.stop_requested()) throw RunStopped();
}

// What a run needs to know about its schema: none at all, a file the user chose, or the
// default one, downloaded (or, offline, taken from the program's own set) when missing.
struct SchemaPlan {
    // Wins over `local_file` when both are set; with neither, the default schema is used.
    bool without_xsd = false;
    std::optional<fs::path> local_file;
    schema_setup::SchemaFetch fetch;
    fs::path bundled_folder;
};

// The validation of a copy of the list, on the worker thread; talks only through the queue.
// Asked to stop, the files being read end at their next block (a schema download before
// its next file).
// With `compare_years`, the first file is the previous year's one and every later file is
// compared with it as it comes, as the terminal program does.
std::vector<SharedResult> run_validation(const std::vector<fs::path>& files, const SchemaPlan& plan, bool compare_years,
                                         WindowQueue& queue, std::stop_token stop) {
    // Callbacks and steps below report by posting; nothing here may call Tk or read the App, which
    // belong to the window's thread.
    auto post_status = [&queue](const std::string& text) { queue.post({.kind = WindowEvent::status, .text = text}); };
    run::SchemaChoice choice;
    if (plan.without_xsd) {
        choice.kind = run::SchemaChoice::Kind::without_xsd;
    } else if (plan.local_file) {
        choice = {run::SchemaChoice::Kind::given_file, *plan.local_file};
    }
    run::SchemaNotices notices;
    notices.missing_locally = [&] { post_status("Brak schematu lokalnie — pobieranie XSD z MF..."); };
    // The download reports before each file it fetches; the staging folder is removed on the
    // way out.
    notices.progress = [&](const std::string& text) {
        stop_if_asked(stop);
        post_status(text);
    };
    notices.cache_replaced = post_status;
    notices.download_failed = [&](const std::string& why) {
        // Posted as its own kind, not as a status, so that the window can keep a notice about the
        // schema's source while later status lines replace one another.
        queue.post({.kind = WindowEvent::schema_source, .text = why});
    };
    const run::RunSchema obtained = run::obtain_schema(choice, plan.fetch, plan.bundled_folder, notices);
    const std::optional<fs::path>& schema_path = obtained.path;
    // Posted before the schema is compiled and before any file is read, so the window knows which
    // schema the run uses by the time the first result comes. The time taken here becomes the
    // run's start.
    queue.post({.kind = WindowEvent::schema_used,
                .run = {.started = std::chrono::system_clock::now(),
                        .schema = obtained.path,
                        .schema_set_sha256 = obtained.set_sha256,
                        .schema_origin = obtained.origin}});
    // Declared outside the block because the plan below holds a bare pointer to it: it has to live
    // until run_files returns. It stays empty for a run without XSD, and the pointer is then null.
    std::optional<platform::CompiledSchema> schema;
    if (schema_path) {
        // Compiling is not interrupted once begun, so a stop request is looked at just before it.
        stop_if_asked(stop);
        schema.emplace(schema_setup::compile_schema(*schema_path));
    }
    auto options = accounting::load_options(std::nullopt, std::nullopt, "0");
    std::vector<SharedResult> output;
    // The files are validated at once, one per core, as in the terminal program; their rows
    // are filled in the list's order.
    const run::FileRunPlan run_plan{.files = files,
                                    .previous_year_first = compare_years,
                                    .schema_path = schema_path,
                                    .schema = schema ? &*schema : nullptr,
                                    .accounting = &options,
                                    .jobs = run::default_jobs()};
    // One entry for each file, in the list's order, since progress is reported by the same index.
    // A file whose size cannot be read counts as 0 rather than being left out, which would shift
    // the entries after it.
    std::vector<std::uint64_t> sizes;
    for (const auto& file : files) {
        std::error_code error;
        const auto size = fs::file_size(file, error);
        sizes.push_back(error ? 0 : static_cast<std::uint64_t>(size));
    }
    RunProgress progress(std::move(sizes));
    // The progress object may answer with no figures; then nothing is posted and the bar stays
    // where it is.
    auto post_progress = [&queue](const std::optional<RunFigures>& figures) {
        if (figures) queue.post({.kind = WindowEvent::progress, .progress = *figures});
    };
    run::FileRunObserver observer;
    // Files start on several threads at once: the status names the furthest file begun, so it
    // never goes back to an earlier one.
    std::mutex status_order;
    // If the third file starts before the second, the status says 3/5 and the second's start
    // leaves it alone. The text is posted while the lock is held; otherwise two threads could post
    // in the opposite order and the status would step back.
    std::optional<std::size_t> furthest_started;
    observer.started = [&](std::size_t i) {
        {
            const std::lock_guard lock(status_order);
            if (!furthest_started || i > *furthest_started) {
                furthest_started = i;
                post_status("Weryfikacja " + std::to_string(i + 1) + "/" + std::to_string(files.size()) + ": " +
                            platform::utf8_of(files[i].filename()));
            }
        }
        // Marks this file's own row, so unlike the status it needs no order between files.
        queue.post({.kind = WindowEvent::checking, .index = static_cast<int>(i)});
        post_progress(progress.started(i));
    };
    observer.reading = [&](std::size_t i, std::uint64_t position) { post_progress(progress.reading(i, position)); };
    // Adds to `output` without a lock, so it relies on these calls coming one at a time and in the
    // list's order. The result is moved into one shared constant object, which the queue and the
    // returned list both point to.
    observer.finished = [&](std::size_t i, model::FileResult finished) {
        auto result = std::make_shared<const model::FileResult>(std::move(finished));
        output.push_back(result);
        queue.post({.kind = WindowEvent::file_result, .index = static_cast<int>(i), .result = result});
        post_progress(progress.finished(i));
    };
    // The comparisons are posted after the run has returned, so their rows come below finished
    // files. The files, schema and options the plan points to are locals or arguments of this
    // function and outlive the call.
    for (auto& compared : run::run_files(run_plan, observer, stop))
        queue.post({.kind = WindowEvent::cross_file_result,
                    .cross_file = std::make_shared<const model::CrossFileResult>(std::move(compared))});
    // The caller posts this list with the "done" message, which therefore comes after every
    // message posted above.
    return output;
}

}  // namespace

void App::validate() {
    if (files.empty()) {
        message_box(*root, ".", "info", "Brak plików", "Wybierz co najmniej jeden plik XML.");
        return;
    }
    // Also set while a report is being saved, so a click then does nothing.
    if (busy) return;
    // A schema download does not set `busy`, so it is checked separately. refresh_schema refuses
    // during a run in turn, and the two do not overlap.
    if (refreshing_schema) {
        set_status("Trwa pobieranie schematu MF — kontrolę można rozpocząć po jego zakończeniu.");
        return;
    }
    // Has to come before the list is copied: the worker takes the first file as the previous
    // year's, and rows are addressed by their index in the list.
    if (previous_year) put_previous_year_first();
    reset_results();
    // The worker gets copies of the list and the schema settings, so later changes in the window
    // do not reach a run under way. The queue is the one thing both sides share.
    std::vector<fs::path> listed = files;
    const bool compare_years = previous_year.has_value();
    SchemaPlan plan{.without_xsd = without_xsd(),
                    .local_file = local_schema,
                    .fetch = services_.schema_fetch,
                    .bundled_folder = services_.bundled_schema};
    set_status("Rozpoczęto kontrolę...");
    start([listed, plan, compare_years, queue = messages](std::stop_token stop) {
        return run_validation(listed, plan, compare_years, *queue, std::move(stop));
    });
}

// Puts the window into its running state and hands the job to a new thread. Exactly one of the
// messages done, stopped and error is to end that state through end_run; a run stopped by the
// closing window posts none of them.
void App::start(std::function<std::vector<SharedResult>(std::stop_token)> job) {
    if (busy) return;
    set_busy(true);
    running = true;
    show_progress_row();
    set_state(stop_btn, true);
    root->call({progress_bar, "configure", "-value", "0"});
    root->set(kProgressVariable, "");
    set_state(report_btn, false);
    set_state(open_btn, false);
    set_state(workbook_btn, false);
    // The new run makes earlier reports outdated: open_report finds nothing to open, and a late
    // browser error about one of them is dropped.
    last_reports.clear();
    // A new flag for each run, shared with its worker. It tells a stop by the button, which needs
    // an answer, from a stop by the closing window, which does not.
    stop_answered_ = std::make_shared<std::atomic<bool>>(false);
    // The previous run has posted its last message (busy was cleared by it), so replacing
    // its thread waits only for that thread's return.
    auto worker = [job = std::move(job), queue = messages, answered = stop_answered_](std::stop_token stop) {
        try {
            // The job runs to its end before the message is posted, so an exception from it
            // reaches the handlers below and no "done" is sent.
            queue->post({.kind = WindowEvent::done, .text = "validation", .results = job(stop)});
        } catch (const RunStopped&) {
            // "Przerwij" waits for the answer; a closing window reads no more.
            if (*answered) queue->post({.kind = WindowEvent::stopped});
        } catch (const std::exception& error) {
            queue->post({.kind = WindowEvent::error, .text = failure_text(error)});
        } catch (...) {
            // Covers what is not a std::exception. Leaving the thread uncaught it would end the
            // program.
            queue->post({.kind = WindowEvent::error, .text = "Error: nieznany błąd"});
        }
    };
    // Assigning to a jthread first asks the old thread to stop and joins it.
    run_worker_ = std::jthread(std::move(worker));
}

// Empties the queue on the window's thread, in the order of posting, then books its next round.
// Handlers may therefore use Tk and the App's fields freely.
void App::poll() {
    while (auto message = messages->try_take()) handle(*message);
    // Scheduled only now, so a drain that shows a message box is never re-entered.
    root->call({"after", "120", "::veltrona::poll"});
}

// Turns one message from a worker into changes in the window. The kinds that end a run call
// end_run first, so the code after it sees the window no longer busy.
void App::handle(const WindowMessage& message) {
    if (message.kind == WindowEvent::status) {
        set_status(message.text);
    } else if (message.kind == WindowEvent::checking) {
        std::string row = std::to_string(message.index);
        // A message may name a row that is not in the list; it is then passed over instead of
        // causing a Tk error.
        if (root->call({file_tree, "exists", row}) == "1") {
            root->call({file_tree, "set", row, "status", "SPRAWDZANIE..."});
            // More than a colour: finish_stopped_run finds the files cut off halfway by this tag.
            root->call({file_tree, "item", row, "-tags", "running"});
        }
    } else if (message.kind == WindowEvent::file_result) {
        update_file_result(message.index, message.result);
    } else if (message.kind == WindowEvent::cross_file_result) {
        show_cross_file_result(*message.cross_file);
    } else if (message.kind == WindowEvent::schema_used) {
        // Kept for the report, which states when the run began and which schema it used.
        last_run = message.run;
        // A run without XSD has no schema and a file chosen by the user has the origin "given";
        // neither changes what is shown about the official one.
        if (message.run.schema && message.run.schema_origin &&
            message.run.schema_origin->kind != model::SchemaOrigin::Kind::given)
            official_schema_used(*message.run.schema_origin);
    } else if (message.kind == WindowEvent::progress) {
        // Guards against figures arriving when no run is on, which would put text back beside a
        // bar already cleared.
        if (running) show_progress(message.progress);
    } else if (message.kind == WindowEvent::done) {
        end_run();
        // end_run does not move the bar, so it is filled here; a stopped run sets it back to 0
        // instead.
        root->call({progress_bar, "configure", "-value", std::to_string(kProgressSteps)});
        finish_run(message.results);
    } else if (message.kind == WindowEvent::stopped) {
        end_run();
        finish_stopped_run();
    } else if (message.kind == WindowEvent::error) {
        end_run();
        // Unlike a stop, a failure drops the partial results too.
        reset_results();
        set_status("Nie udało się zakończyć kontroli.");
        // A download that failed on the network says, after the error itself, what to do.
        auto advice = network_failure_text(message.text);
        message_box(*root, ".", "error", "Błąd", advice ? message.text + "\n\n" + *advice : message.text);
    } else if (message.kind == WindowEvent::schema_source) {
        show_schema_notice(message.text);
    } else if (message.kind == WindowEvent::schema_refreshed) {
        refreshing_schema = false;
        // The path travels as UTF-8 text in the message and is turned back into a path here.
        official_schema_ = installed_schema_in_use(platform::path_of_utf8(message.text));
        refresh_schema_line();
        set_status("Pobrano aktualny schemat MF: " + message.text);
    } else if (message.kind == WindowEvent::schema_refresh_error) {
        refreshing_schema = false;
        set_status("Nie udało się pobrać aktualnego schematu MF.");
        // Here the advice comes first and the technical text after it; without advice the error
        // stands alone.
        auto advice = network_failure_text(message.text);
        message_box(*root, ".", "warning", "Pobieranie schematu MF",
                    advice ? *advice + "\n\nSzczegóły techniczne:\n" + message.text : message.text);
    } else if (message.kind == WindowEvent::report_saved || message.kind == WindowEvent::report_error) {
        finish_report(message);
    } else if (message.kind == WindowEvent::workbook_saved || message.kind == WindowEvent::workbook_error) {
        finish_workbook(message);
    } else if (message.kind == WindowEvent::comparison_result || message.kind == WindowEvent::comparison_error) {
        finish_comparison(message);
    } else if (message.kind == WindowEvent::browser_error) {
        show_browser_error(message.text);
    } else if (message.kind == WindowEvent::update_result || message.kind == WindowEvent::update_error) {
        // The request is remembered and both flags are cleared before a dialog opens, so a check
        // asked for afterwards starts afresh instead of joining one that has ended.
        bool manual = update_requested_manually;
        update_in_progress = false;
        update_requested_manually = false;
        if (message.kind == WindowEvent::update_result) {
            // No update in the answer means the installed version is current. That, like a
            // failure, is told just to a user who asked; an automatic check stays silent unless
            // there is something new.
            if (message.update) {
                show_update_dialog(*root, *message.update, app_icon, services_.update_connection);
            } else if (manual) {
                message_box(*root, ".", "info", "Aktualizacje",
                            "Korzystasz z aktualnej wersji (" + std::string(model::APP_VERSION) + ").");
            }
        } else if (manual) {
            message_box(*root, ".", "warning", "Sprawdzanie aktualizacji", message.text);
        }
    }
}

void App::finish_run(std::vector<SharedResult> finished) {
    // Replaces the window's list with the worker's, which holds the results in the order of the
    // files.
    results = std::move(finished);
    if (!results.empty()) {
        // Chooses the first row if the user has chosen none; an existing choice is kept.
        if (!selected_file_row() && root->call({file_tree, "exists", "0"}) == "1")
            root->call({file_tree, "selection", "set", "0"});
        show_issues();
    }
    set_summary_of_results();
    set_state(report_btn, true);
    set_state(compare_btn, true);
    set_state(workbook_btn, true);
    set_status("Kontrola zakończona. Możesz zapisać zbiorczy raport HTML.");
}

// Counts files for the first three figures but adds up warnings. Three files, one with errors, one
// not checked against XSD, with 2, 0 and 5 warnings, give "3 plików · 1 z błędami · 1 bez XSD · 7
// ostrzeżeń".
void App::set_summary_of_results() {
    std::int64_t with_errors = 0, without_schema = 0, warnings = 0;
    for (const auto& result : results) {
        with_errors += result->status() == model::Status::error ? 1 : 0;
        // Tests whether there is an answer at all, not what it is: a file that failed the schema
        // check is not counted here.
        without_schema += result->xsd_valid ? 0 : 1;
        warnings += result->warnings();
    }
    set_summary(std::to_string(results.size()) + " plików · " + std::to_string(with_errors) + " z błędami · " +
                std::to_string(without_schema) + " bez XSD · " + std::to_string(warnings) + " ostrzeżeń");
}

// The run's worker has ended, whichever way.
void App::end_run() {
    // Cleared before the progress row is refreshed, just as start sets it before doing so.
    running = false;
    show_progress_row();
    set_busy(false);
    set_state(stop_btn, false);
    root->set(kProgressVariable, "");
}

void App::show_progress(const RunFigures& figures) {
    // Multiplies before dividing, because whole-number division first would give 0 until the end:
    // 1 of 4 bytes read gives a quarter of the steps. A total size of 0 gives 0 instead of a
    // division by zero, and the cap holds if more is read than was measured at the start.
    const std::uint64_t steps =
        figures.size == 0 ? 0 : std::min<std::uint64_t>(kProgressSteps, figures.read * kProgressSteps / figures.size);
    root->call({progress_bar, "configure", "-value", std::to_string(steps)});
    root->set(kProgressVariable, run_figures_text(figures));
}

// A stopped run keeps the results of the files it handed over; the files being read then
// have none and say so. The checks across files and the report need every file: neither is
// offered.
void App::finish_stopped_run() {
    root->call({progress_bar, "configure", "-value", "0"});
    const std::string everything = root->call({file_tree, "children", ""});
    for (const auto& row : platform::split_tcl_list(everything)) {
        // Passes over comparison rows and rows that are not tagged as running: finished files keep
        // their result, and files never begun keep the status they had.
        if (cross_file_row(row) != nullptr || root->call({file_tree, "tag", "has", "running", row}) != "1") continue;
        root->call({file_tree, "set", row, "status", "PRZERWANO"});
        root->call({file_tree, "item", row, "-tags", "stopped"});
    }
    // The worker's own list was lost when the stop was thrown, so the results are gathered from
    // the rows already filled in by update_file_result.
    results.clear();
    for (const auto& [row, result] : results_by_row) results.push_back(result);
    if (!results.empty()) {
        if (!selected_file_row() && root->call({file_tree, "exists", "0"}) == "1")
            root->call({file_tree, "selection", "set", "0"});
        show_issues();
    }
    set_summary_of_results();
    // The Polish noun follows the total: "z 1 pliku", but "z 5 plików".
    const std::string of_files = files.size() == 1 ? " pliku." : " plików.";
    set_status("Kontrolę przerwano: sprawdzono " + std::to_string(results.size()) + " z " +
               std::to_string(files.size()) + of_files);
}

void App::stop_run() {
    if (!running) return;
    *stop_answered_ = true;
    // The flag above has to be set before this request. In the other order the worker could notice
    // the stop, find the flag still false and post nothing, and the window would stay busy for
    // good.
    run_worker_.request_stop();
    // The window stays busy until the worker answers. If the job finishes before it notices the
    // request, "done" comes instead and the run ends as a complete one.
    set_state(stop_btn, false);
    set_status("Przerywanie kontroli...");
}

void App::close_window() {
    if (running) {
        // Asked only during a run; otherwise the window closes at once. Any answer but "yes"
        // leaves the run going.
        const std::string answer = root->call({"tk_messageBox", "-parent", ".", "-icon", "question", "-type", "yesno",
                                               "-title", "Veltrona", "-message", "Trwa sprawdzanie. Przerwać i zamknąć?"});
        if (answer != "yes") return;
        // The worker is waited for as the App ends; its files end at their next block.
        run_worker_.request_stop();
    }
    root->call({"destroy", "."});
}

// The row of a check across files under the files' rows; its findings are shown as a file's are.
void App::show_cross_file_result(const model::CrossFileResult& result) {
    // The files by name, as the terminal's line names them: the previous one, then the others;
    // a series' files in the order of their periods.
    const char* after_first = result.series ? ", " : " → ";
    std::string compared;
    // Two separators: the first file is followed by the arrow and the later ones by commas, as in
    // "a.xml → b.xml, c.xml". A series has commas throughout.
    for (std::size_t i = 0; i < result.files.size(); ++i)
        compared += (i == 0 ? "" : i == 1 ? after_first : ", ") +
                    platform::utf8_of(platform::path_of_utf8(result.files[i]).filename());
    // The details dialog names the compared files where it names a file.
    auto view = std::make_shared<model::FileResult>(compared);
    view->issues = result.issues;
    std::size_t series = 0;
    // There can be several series, so each gets a number: with one already listed, the next ends
    // in 2. The other two kinds have one fixed id each, and Tk refuses an id that is already in
    // the tree, so each of them fits once until the rows are cleared.
    for (const auto& row : cross_file_rows) series += row.result.series ? 1 : 0;
    const std::string id = result.series       ? kSeriesRowPrefix + std::to_string(series + 1)
                           : result.comparison ? std::string(kCorrectionRow)
                                               : std::string(kCrossFileRow);
    // Stored under the same id as the tree row, which is how cross_file_row tells these rows from
    // the files' rows.
    cross_file_rows.push_back({id, result, view});
    root->call({file_tree, "insert", "", "end", "-id", id, "-values",
                platform::make_tcl_list({result.title, compared, model::status_text(result.status()), kDash,
                                         std::to_string(result.errors()), std::to_string(result.warnings())}),
                "-tags", status_tag(result.status())});
}

void App::update_file_result(int index, const SharedResult& result) {
    std::string row = std::to_string(index);
    // Without a row the result is not remembered either, so results_by_row has entries for listed
    // files only.
    if (root->call({file_tree, "exists", row}) != "1") return;
    results_by_row[index] = result;
    // Relies on the list being the one the run was started with: the index comes from the worker's
    // copy.
    const fs::path& path = files[static_cast<std::size_t>(index)];
    // Writing the new tag also removes "running", so a later stop does not mark this file as
    // interrupted.
    root->call({file_tree, "item", row, "-values",
                platform::make_tcl_list({platform::utf8_of(path.filename()), platform::utf8_of(path.parent_path()),
                                         model::status_text(result->status()), xsd_word(result->xsd_valid),
                                         std::to_string(result->errors()), std::to_string(result->warnings())}),
                "-tags", status_tag(result->status())});
    // The findings are redrawn just when this file is the chosen one; results of other files leave
    // the view as it is.
    if (selected_file_row() == index) show_issues();
}

void App::save_reports() {
    // Checked before the save dialog opens, so an empty list or a run under way never asks for a
    // file name.
    if (results.empty() || busy) return;
    std::string chosen = root->call({"tk_getSaveFile", "-parent", ".", "-title", "Zapisz zbiorczy raport HTML",
                                     "-defaultextension", ".html", "-filetypes",
                                     platform::make_tcl_list({platform::make_tcl_list({"Raport HTML", "*.html"})}),
                                     "-initialfile", proposed_report_name()});
    if (chosen.empty()) return;
    // A large report takes seconds to write: that happens on a worker while the window shows
    // that it is busy and keeps the list and the results as they are.
    saving_report = true;
    set_busy(true);
    set_state(report_btn, false);
    set_state(open_btn, false);
    set_busy_cursor(true);
    std::int64_t entries = 0;
    for (const auto& result : results) entries += result->issues_total();
    set_status("Zapisywanie raportu HTML (" + platform::counted(static_cast<std::int64_t>(results.size()), platform::kFiles) + ", " +
               platform::counted(entries, platform::kEntries) + ")...");
    // The worker gets its own copies of the comparisons and of the run's data, and shares the
    // constant file results.
    std::vector<model::CrossFileResult> compared;
    for (const auto& row : cross_file_rows) compared.push_back(row.result);
    report_worker_ = std::jthread([reported = results, compared = std::move(compared), chosen, run = last_run,
                                   queue = messages]() mutable {
        // These are references, not copies: `reported` holds the shared pointers and keeps the
        // results alive while the report is written.
        outputs::ResultRefs refs;
        for (const auto& result : reported) {
            refs.push_back(std::cref(*result));
            // Fills a missing schema checksum from the first file result that has one. This
            // changes the worker's copy; `last_run` stays as it was.
            if (run.schema_sha256.empty()) run.schema_sha256 = result->schema_sha256;
        }
        try {
            // The report is written before the message is posted, so "saved" is sent after writing
            // has succeeded and a failure goes to the handlers below.
            queue->post({.kind = WindowEvent::report_saved,
                         .reports = outputs::write_reports(refs, platform::path_of_utf8(chosen), compared, run)});
        } catch (const std::system_error& error) {  // platform::FileError among them
            // This kind and the next are shown by their message alone; others get their type in
            // front. Both derive from std::exception, so they have to be caught before it.
            queue->post({.kind = WindowEvent::report_error, .text = error.what()});
        } catch (const std::invalid_argument& error) {
            queue->post({.kind = WindowEvent::report_error, .text = error.what()});
        } catch (const std::exception& error) {
            queue->post({.kind = WindowEvent::report_error, .text = failure_text(error)});
        }
    });
}

void App::finish_report(const WindowMessage& message) {
    // Runs for success and failure alike, so the busy state and cursor set by save_reports are
    // undone either way.
    saving_report = false;
    set_busy(false);
    set_busy_cursor(false);
    set_state(report_btn, true);
    if (message.kind == WindowEvent::report_error) {
        // A report saved earlier stays remembered and openable.
        set_state(open_btn, !last_reports.empty());
        set_status("Nie udało się zapisać raportu HTML.");
        message_box(*root, ".", "error", "Błąd zapisu", message.text);
        return;
    }
    // Replaced only after a success. The "html" entry is the one that open_report and
    // show_browser_error look up.
    last_reports = message.reports;
    set_state(open_btn, true);
    std::string path = platform::utf8_of(last_reports.at("html"));
    set_status("Zapisano raport HTML: " + path);
    message_box(*root, ".", "info", "Gotowe",
                "Zapisano jeden zbiorczy raport HTML dla " + std::to_string(results.size()) + " plików.\n" + path);
}

void App::open_report() {
    auto found = last_reports.find("html");
    if (found == last_reports.end()) return;
    std::string uri = platform::file_uri(fs::absolute(found->second));
    // "0" means the browser could not be started at once. A failure noticed later comes through
    // the queue as browser_error and ends in the same message.
    if (root->call({"::veltrona::open_in_browser", uri}) == "0") show_browser_error(uri);
}

void App::show_browser_error(const std::string& uri) {
    // Only for the report still remembered: an answer about an older one is of no use.
    auto found = last_reports.find("html");
    // Builds the address the same way as open_report does; if the two differed, valid errors would
    // be dropped as outdated.
    if (found == last_reports.end() || platform::file_uri(fs::absolute(found->second)) != uri) return;
    std::string path = platform::utf8_of(fs::absolute(found->second));
    set_status("Nie udało się otworzyć raportu HTML w przeglądarce: " + path);
    message_box(*root, ".", "warning", "Nie można otworzyć raportu",
                "Nie udało się uruchomić przeglądarki internetowej, aby otworzyć raport HTML.\n\nRaport jest zapisany "
                "tutaj:\n" + path + "\n\nOtwórz ten plik ręcznie w dowolnej przeglądarce (np. przeciągając go do jej okna).");
}

void App::refresh_schema() {
    if (refreshing_schema) return;
    if (busy) {
        set_status("Schemat MF można pobrać po zakończeniu kontroli.");
        return;
    }
    // Set before the thread starts and cleared in `handle` by whichever answer comes. Until then
    // validate and a second refresh are turned away.
    refreshing_schema = true;
    set_status("Pobieranie aktualnego schematu z Ministerstwa Finansów (bez wysyłania danych użytkownika)...");
    schema_worker_ = std::jthread([fetch = services_.schema_fetch, bundled = services_.bundled_schema,
                                   queue = messages](std::stop_token stop) {
        run::SchemaNotices notices;
        notices.progress = [&](const std::string& text) {
            stop_if_asked(stop);
            queue->post({.kind = WindowEvent::status, .text = text});
        };
        try {
            const run::SchemaChoice choice{.kind = run::SchemaChoice::Kind::download_now};
            const auto path = run::obtain_schema(choice, fetch, bundled, notices).path;
            // If no path came back, value() throws, and the handler below reports it as a failed
            // download.
            queue->post({.kind = WindowEvent::schema_refreshed, .text = platform::utf8_of(path.value())});
        } catch (const RunStopped&) {
            // The window is closing.
        } catch (const schema_setup::SchemaSetupError& error) {
            queue->post({.kind = WindowEvent::schema_refresh_error, .text = error.what()});
        } catch (const std::exception& error) {
            queue->post({.kind = WindowEvent::schema_refresh_error, .text = failure_text(error)});
        }
    });
}

void App::choose_local_schema() {
    std::string chosen = root->call(
        {"tk_getOpenFile", "-parent", ".", "-title", "Wybierz lokalny plik schematu XSD", "-filetypes",
         platform::make_tcl_list({platform::make_tcl_list({"Schemat XSD", "*.xsd *.XSD"}),
                                  platform::make_tcl_list({"Wszystkie pliki", "*"})})});
    if (chosen.empty()) return;
    // Stored as an absolute path, so later runs find the file even if the working directory
    // changes.
    choose_schema_file(fs::absolute(platform::path_of_utf8(chosen)).lexically_normal());
    set_status("Kolejne kontrole użyją lokalnego schematu: " + platform::utf8_of(*local_schema));
    // The entry is addressed by its position and goes with use_official_schema, which disables it
    // again: going back to the official schema makes sense just while a local one is set. Adding
    // menu entries before it would shift the number in both places.
    root->call({help_menu, "entryconfigure", "5", "-state", "normal"});
}

void App::use_official_schema() {
    // An empty value is what makes the next validate plan the default schema.
    local_schema.reset();
    refresh_schema_line();
    set_status("Kolejne kontrole użyją oficjalnego schematu MF.");
    root->call({help_menu, "entryconfigure", "5", "-state", "disabled"});
}

void App::check_updates(bool manual) {
    if (update_in_progress) {
        // No second check is started. A manual request joins the one under way, so an automatic
        // check begun silently will now show its answer; a request once marked manual stays so.
        update_requested_manually = update_requested_manually || manual;
        return;
    }
    update_in_progress = true;
    update_requested_manually = manual;
    // As with the run, the previous check has posted its answer already.
    update_worker_ = std::jthread([queue = messages, feed = services_.feed_url, connection = services_.update_connection] {
        try {
            auto update = updates::check_for_update(model::APP_VERSION, feed, connection);
            queue->post({.kind = WindowEvent::update_result, .update = update});
        } catch (const updates::UpdateCheckError& error) {
            queue->post({.kind = WindowEvent::update_error, .text = error.what()});
        } catch (...) {
            // The flag `update_in_progress` is cleared by an answer alone, so every failure has to
            // post one; otherwise no further check could start.
            queue->post({.kind = WindowEvent::update_error, .text = "Nie można teraz sprawdzić aktualizacji."});
        }
    });
}

}  // namespace veltrona::validator
