#include "validator/cli.h"
#include "validator/main_window.h"

#include "accounting/options.h"
#include "compare/correction_comparison.h"
#include "outputs/json_result.h"
#include "outputs/report.h"
#include "outputs/xlsx_workbook.h"
#include "pipeline/pipeline.h"
#include "pipeline/stage_timer.h"
#include "platform/errors.h"
#include "platform/output_target.h"
#include "platform/own_temporary_folder.h"
#include "platform/standard_streams.h"
#include "platform/temp_folder.h"
#include "platform/utf8_path.h"
#include "run/file_run.h"
#include "run/ordered_jobs.h"
#include "run/schema_choice.h"
#include "schema_setup/schema.h"
#include "schema_setup/schema_bundle.h"
#include "schema_setup/schema_download.h"
#include "validator/cross_file_line.h"
#include "validator/program_facts.h"
#include "validator/progress_line.h"
#include "validator/report_lines.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <ostream>
#include <set>
#include <stdexcept>
#include <system_error>

namespace veltrona::validator {
namespace {

namespace fs = std::filesystem;

// The name that stands for standard input among the files, as given and as reported.
const fs::path STANDARD_INPUT = "-";

bool name_ends_with(const fs::path& path, std::string_view suffix) {
    std::string name = platform::utf8_of(path.filename());
    return name.size() > suffix.size() && name.ends_with(suffix);
}

// What a walk over --folder found: entries (files or not) whose names end with ".xml" and
// with ".XML", and the folders it could not read.
struct FolderWalk {
    std::vector<fs::path> lower;
    std::vector<fs::path> upper;
    std::vector<UnreadFolder> unread;
};

// Notes the matching entries of one folder and returns its subfolders (links to folders
// excluded, as a recursive walk does not follow them). The folder is closed again before
// any subfolder is opened, so a deep tree never needs more than one descriptor.
std::vector<fs::path> read_folder(const fs::path& folder, FolderWalk& walk) {
    std::vector<fs::path> subfolders;
    std::error_code error;
    for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::path& path = it->path();
        if (name_ends_with(path, ".xml")) walk.lower.push_back(path);
        if (name_ends_with(path, ".XML")) walk.upper.push_back(path);
        std::error_code type_error;
        if (it->symlink_status(type_error).type() == fs::file_type::directory) subfolders.push_back(path);
    }
    // A folder that cannot be opened, or fails part way: what it held may be missing.
    if (error) walk.unread.push_back({folder, error});
    return subfolders;
}

// Walks `top` (and with `recursive` every folder below it), each list sorted by path. A
// folder that cannot be read is noted and the walk goes on with the others.
FolderWalk walk_folder(const fs::path& top, bool recursive) {
    FolderWalk walk;
    std::vector<fs::path> pending = {top};
    while (!pending.empty()) {
        fs::path folder = std::move(pending.back());
        pending.pop_back();
        auto subfolders = read_folder(folder, walk);
        if (recursive) pending.insert(pending.end(), subfolders.begin(), subfolders.end());
    }
    std::sort(walk.lower.begin(), walk.lower.end());
    std::sort(walk.upper.begin(), walk.upper.end());
    return walk;
}

fs::path absolute_normal(const fs::path& path) {
    std::error_code error;
    auto absolute = fs::absolute(path, error);
    return (error ? path : absolute).lexically_normal();
}

void print_result(const model::FileResult& result, long show_issues, std::ostream& out) {
    out << file_line(result) << "\n";
    long count = static_cast<long>(result.issues.size());
    // A negative number leaves out that many findings from the end, like a slice.
    long shown = show_issues >= 0 ? std::min(show_issues, count) : std::max(0L, count + show_issues);
    for (long i = 0; i < shown; ++i) out << finding_line(result.issues[static_cast<std::size_t>(i)]) << "\n";
    out.flush();
}

// Prints each progress message of a schema download as one line.
schema_setup::SchemaProgress progress_printer(std::ostream& out) {
    return [&out](const std::string& message) { out << terminal_text(message) << "\n" << std::flush; };
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string unread_folder_message(const UnreadFolder& unread) {
    return "Nie mozna odczytac folderu: " + platform::os_error_text(unread.error.value(), unread.folder) +
           "; zawartych w nim plikow XML nie sprawdzono.";
}

// A folder that could not be read becomes a result of its own whose finding is an error: the
// report names it, and the exit status is 1, never 0, as for a named file that cannot be read.
model::FileResult unread_folder_result(const UnreadFolder& unread) {
    model::FileResult result(platform::utf8_of(unread.folder));
    result.add(model::finding::NIEODCZYTANY_FOLDER, unread_folder_message(unread));
    return result;
}

// Why a result named `target` cannot be written there, checked before the run so that no
// validation is wasted and nothing the user has is replaced by mistake; nothing when it can.
std::optional<std::string> output_refusal(const fs::path& target, const std::string& what,
                                          const std::vector<platform::FileIdentity>& inputs) {
    const platform::OutputTarget found = platform::examine_output_target(target);
    std::string reason;
    if (found.identity && std::find(inputs.begin(), inputs.end(), *found.identity) != inputs.end())
        reason = "to jeden ze sprawdzanych plików";
    else if (found.kind == platform::OutputKind::folder)
        reason = "to folder";
    else if (found.kind == platform::OutputKind::dangling_link)
        reason = "to dowiązanie do nieistniejącego pliku";
    else if (found.kind == platform::OutputKind::other)
        reason = "to nie jest zwykły plik, urządzenie znakowe ani potok";
    else
        return std::nullopt;
    return "Nie można zapisać " + what + " w „" + platform::utf8_of(target) + "”: " + reason + ".";
}

// Whether two paths name the same file, now or once written.
bool same_target(const fs::path& a, const fs::path& b) {
    const auto identity = platform::file_identity(a);
    return absolute_normal(a) == absolute_normal(b) || (identity && identity == platform::file_identity(b));
}

// The refusal of the first output that cannot be written, or nothing.
std::optional<std::string> outputs_refusal(const CliOptions& options, const std::vector<fs::path>& files) {
    std::vector<platform::FileIdentity> inputs;
    for (const auto& file : files)
        if (auto identity = platform::file_identity(file)) inputs.push_back(*identity);
    // The report file, when --out names one rather than a folder.
    std::optional<fs::path> report;
    if (options.out && outputs::names_report_file(platform::path_of_utf8(*options.out)))
        report = platform::path_of_utf8(*options.out);
    if (report)
        if (auto refusal = output_refusal(*report, "raportu HTML", inputs)) return refusal;
    std::optional<fs::path> json;
    if (options.json && *options.json != "-") {
        json = platform::path_of_utf8(*options.json);
        // The JSON would replace the report it was written after.
        if (report && same_target(*report, *json))
            return "Nie można zapisać wyniku JSON w „" + platform::utf8_of(*json) + "”: tam zapisywany jest raport HTML.";
        if (auto refusal = output_refusal(*json, "wyniku JSON", inputs)) return refusal;
    }
    if (options.xlsx) {
        const fs::path xlsx = platform::path_of_utf8(*options.xlsx);
        const std::string refused = "Nie można zapisać skoroszytu Excela w „" + platform::utf8_of(xlsx) + "”: ";
        if (report && same_target(*report, xlsx)) return refused + "tam zapisywany jest raport HTML.";
        if (json && same_target(*json, xlsx)) return refused + "tam zapisywany jest wynik JSON.";
        if (auto refusal = output_refusal(xlsx, "skoroszytu Excela", inputs)) return refusal;
    }
    return std::nullopt;
}

// "[Errno 28] No space left on device", as the other failures name a system error.
std::string system_error_text(int error_number) {
    return "[Errno " + std::to_string(error_number) + "] " + std::generic_category().message(error_number);
}

// The JSON document on standard output, every write and the final flush checked: a full disk
// or a closed stream must not pass for a written document. Returns the failure's text.
std::optional<std::string> write_json_to(std::ostream& standard_out, const outputs::ResultRefs& refs,
                                         const outputs::RunDescription& run) {
    struct StreamFailed {
        int error_number;
    };
    auto check = [&standard_out] {
        if (!standard_out) throw StreamFailed{errno};
    };
    try {
        outputs::write_json_result(refs, run, [&](std::string_view bytes) {
            errno = 0;
            standard_out << bytes;
            check();
        });
        errno = 0;
        standard_out.flush();
        check();
    } catch (const StreamFailed& failure) {
        std::string text = "Nie udało się zapisać wyniku JSON na standardowe wyjście";
        if (failure.error_number != 0) text += ": " + system_error_text(failure.error_number);
        return text + ".";
    }
    return std::nullopt;
}


// A line of progress on the error stream, when a person watches it and the files are large
// enough to wait for.
std::optional<ProgressLine> progress_line_for(const std::vector<fs::path>& files, std::ostream& err) {
    constexpr std::uint64_t PROGRESS_FROM_BYTES = 4'000'000;
    if (!platform::standard_error_is_terminal()) return std::nullopt;
    std::vector<std::uint64_t> sizes;
    std::uint64_t total = 0;
    for (const auto& file : files) {
        std::error_code error;
        const auto size = fs::file_size(file, error);
        sizes.push_back(error ? 0 : size);
        total += sizes.back();
    }
    if (total < PROGRESS_FROM_BYTES) return std::nullopt;
    return std::optional<ProgressLine>(std::in_place, err, std::move(sizes));
}

int exit_status(const std::vector<model::FileResult>& results) {
    bool any_error = std::any_of(results.begin(), results.end(), [](const auto& r) { return r.status() == model::Status::error; });
    if (any_error) return 1;
    bool without_xsd = std::any_of(results.begin(), results.end(), [](const auto& r) { return !r.xsd_valid; });
    return without_xsd ? 2 : 0;
}

}  // namespace

CollectedFiles collect_xml_files(const CliOptions& options) {
    std::vector<fs::path> candidates;
    for (const auto& name : options.xml) candidates.push_back(platform::path_of_utf8(name));
    // "-" stands for standard input and keeps its place among the files.
    CollectedFiles collected;
    for (const auto& name : options.folders) {
        const fs::path folder = platform::path_of_utf8(name);
        std::error_code error;
        if (!fs::is_directory(folder, error)) {
            collected.missing_folder = name;
            return collected;
        }
        FolderWalk walk = walk_folder(folder, options.recursive);
        candidates.insert(candidates.end(), walk.lower.begin(), walk.lower.end());
        candidates.insert(candidates.end(), walk.upper.begin(), walk.upper.end());
        std::vector<UnreadFolder> unread;
        for (auto& one : walk.unread) unread.push_back({absolute_normal(one.folder), one.error});
        std::sort(unread.begin(), unread.end(),
                  [](const UnreadFolder& a, const UnreadFolder& b) { return a.folder < b.folder; });
        collected.unread_folders.insert(collected.unread_folders.end(), unread.begin(), unread.end());
    }
    // A file named twice, or found again through a later folder, is validated once, where it
    // came first.
    std::set<fs::path> seen;
    for (const auto& candidate : candidates) {
        fs::path path = candidate == STANDARD_INPUT ? candidate : absolute_normal(candidate);
        if (seen.insert(path).second) collected.files.push_back(path);
    }
    return collected;
}

int cli(const CliOptions& options, std::ostream& standard_out, std::ostream& err, const schema_setup::SchemaFetch& fetch,
        const fs::path& bundled_schema) {
    const auto started = std::chrono::system_clock::now();
    // With the JSON result on standard output, the lines for people go to the error stream:
    // the output stays one JSON document for the program that reads it.
    const bool json_to_standard_out = options.json == "-";
    std::ostream& out = json_to_standard_out ? err : standard_out;
    const auto collected = collect_xml_files(options);
    if (collected.missing_folder) {
        err << "Nie znaleziono folderu: " << terminal_text(*collected.missing_folder) << "\n";
        return 2;
    }
    std::vector<fs::path> files = collected.files;
    // The previous year's file is validated as the run's first file, once even when named again.
    if (options.previous_year && !files.empty()) {
        const fs::path previous = absolute_normal(platform::path_of_utf8(*options.previous_year));
        std::erase(files, previous);
        files.insert(files.begin(), previous);
    }
    // A correction and its original are validated as the run's last files, then compared.
    std::optional<std::pair<fs::path, fs::path>> correction_pair;
    if (options.compare_original && options.compare_correction) {
        const fs::path original = absolute_normal(platform::path_of_utf8(*options.compare_original));
        const fs::path correction = absolute_normal(platform::path_of_utf8(*options.compare_correction));
        const auto original_identity = platform::file_identity(original);
        if (original == correction || (original_identity && original_identity == platform::file_identity(correction))) {
            err << terminal_text("Plik pierwotny i korekta to ten sam plik: „" + platform::utf8_of(original) +
                                 "”; podaj w --porownaj dwa różne pliki.")
                << "\n";
            return 2;
        }
        for (const fs::path& path : {original, correction})
            if (std::find(files.begin(), files.end(), path) == files.end()) files.push_back(path);
        correction_pair.emplace(original, correction);
    }
    const auto& unread_folders = collected.unread_folders;
    for (const auto& unread : unread_folders) err << terminal_text(unread_folder_message(unread)) << "\n";
    // An unread folder is something to report even when no file was found.
    const bool nothing_to_validate = files.empty() && unread_folders.empty();
    if (nothing_to_validate && !options.download_xsd) {
        err << "Podaj plik --xml PLIK.xml albo --folder FOLDER lub uruchom bez argumentow (GUI).\n";
        return 2;
    }
    if (auto refusal = outputs_refusal(options, files)) {
        err << terminal_text(*refusal) << "\n";
        return 2;
    }
    if (options.without_xsd && (options.xsd || options.download_xsd)) {
        err << "Nie lacz --without-xsd z --xsd ani --download-xsd.\n";
        return 2;
    }
    if (options.offline && options.download_xsd) {
        err << terminal_text("Nie łącz --offline z --download-xsd: bez sieci nie można pobrać schematu.") << "\n";
        return 2;
    }
    // The control options are read before any download or write: a mistyped value ends the
    // run before the program reaches the network.
    accounting::AccountingOptions accounting_options;
    try {
        auto path_or_none = [](const std::optional<std::string>& text) {
            return text && !text->empty() ? std::optional<fs::path>(platform::path_of_utf8(*text)) : std::nullopt;
        };
        accounting_options =
            accounting::load_options(path_or_none(options.pd_map), path_or_none(options.rpd_expected), options.tolerance);
        accounting_options.chart_rows = options.xlsx.has_value();
    } catch (const std::invalid_argument& error) {
        err << "BLAD PARAMETROW KONTROLI: " << terminal_text(error.what()) << "\n";
        return 2;
    } catch (const std::system_error& error) {
        err << "BLAD PARAMETROW KONTROLI: " << terminal_text(error.what()) << "\n";
        return 2;
    }
    run::SchemaChoice choice;
    choice.offline = options.offline;
    if (options.without_xsd) {
        choice.kind = run::SchemaChoice::Kind::without_xsd;
    } else if (options.download_xsd) {
        if (options.xsd) {
            err << "Opcja --download-xsd pobiera tylko domyslny schemat MF, bez --xsd.\n";
            return 2;
        }
        choice.kind = run::SchemaChoice::Kind::download_now;
    } else if (options.xsd) {
        choice = {run::SchemaChoice::Kind::given_file, platform::path_of_utf8(*options.xsd)};
    }

    run::SchemaNotices notices;
    notices.progress = progress_printer(out);
    notices.missing_locally = [&] {
        out << "Schemat nie istnieje lokalnie. Pobieram XSD z oficjalnej strony MF...\n" << std::flush;
    };
    notices.cache_replaced = [&](const std::string& why) { out << terminal_text(why) << "\n" << std::flush; };
    // Offline (or the official hosts refuse): the official set shipped with the program
    // serves until a later --download-xsd refreshes it.
    notices.download_failed = [&](const std::string& why) {
        out << "Nie udalo sie pobrac schematu (" << terminal_text(first_line(why))
            << "); uzyto wbudowanego oficjalnego schematu MF w wersji " << schema_setup::BUNDLED_SCHEMA_VERSION
            << ", odswiez go opcja --download-xsd.\n"
            << std::flush;
    };
    notices.offline_bundled = [&] {
        out << terminal_text("Bez sieci: w folderze użytkownika nie ma schematu, użyto wbudowanego oficjalnego schematu "
                             "MF w wersji " + std::string(schema_setup::BUNDLED_SCHEMA_VERSION) + ".")
            << "\n"
            << std::flush;
    };
    if (choice.kind == run::SchemaChoice::Kind::download_now)
        out << "Pobieranie schematu z Ministerstwa Finansow (bez wysylania danych uzytkownika)...\n" << std::flush;
    run::RunSchema obtained;
    try {
        obtained = run::obtain_schema(choice, fetch, bundled_schema, notices);
    } catch (const schema_setup::SchemaSetupError& error) {
        err << "BLAD: " << terminal_text(error.what()) << "\n";
        if (choice.kind == run::SchemaChoice::Kind::default_set)
            err << "Mozesz podac --xsd PLIK.xsd po pobraniu schematu.\n";
        return 2;
    }
    const std::optional<fs::path> schema_path = obtained.path;
    const std::string schema_set_sha256 = obtained.set_sha256;
    if (nothing_to_validate) {
        out << "Zapisano schemat: " << terminal_text(platform::utf8_of(*schema_path)) << "\n";
        return 0;
    }

    std::optional<platform::CompiledSchema> schema;
    if (schema_path) {
        try {
            schema.emplace(schema_setup::compile_schema(*schema_path));
        } catch (const schema_setup::SchemaSetupError& error) {
            err << "BLAD SCHEMATU: " << terminal_text(error.what()) << "\n";
            return 2;
        }
    }

    // Standard input is read whole into a file of the run's own, removed at the end, so that
    // it can be read as often as a named file is.
    std::optional<platform::OwnTemporaryFolder> input_copy;
    const auto standard_input = std::find(files.begin(), files.end(), STANDARD_INPUT);
    if (standard_input != files.end()) {
        try {
            input_copy.emplace(platform::temporary_folder(), "veltrona-wejscie-");
            *standard_input = input_copy->path() / "standardowe_wejscie.xml";
            platform::copy_standard_input(*standard_input);
        } catch (const std::exception& error) {
            err << terminal_text("Nie udało się odczytać standardowego wejścia: " + std::string(error.what())) << "\n";
            return 1;
        }
    }
    const auto standard_input_index =
        standard_input == files.end() ? files.size() : static_cast<std::size_t>(standard_input - files.begin());

    // The previous year's file comes first and every later file is compared with it; files of
    // one taxpayer's year are checked as series once all are read.
    std::vector<model::FileResult> results;
    results.reserve(files.size() + unread_folders.size());
    const run::FileRunPlan plan{.files = files,
                                .previous_year_first = options.previous_year.has_value(),
                                .schema_path = schema_path,
                                .schema = schema ? &*schema : nullptr,
                                .accounting = &accounting_options,
                                .jobs = options.jobs.value_or(run::default_jobs())};
    std::optional<ProgressLine> progress = progress_line_for(files, err);
    run::FileRunObserver observer;
    observer.finished = [&](std::size_t index, model::FileResult result) {
        result.schema_set_sha256 = schema_set_sha256;
        if (index == standard_input_index) result.filename = platform::utf8_of(STANDARD_INPUT);
        results.push_back(std::move(result));
        if (progress) progress->print_above([&] { print_result(results.back(), options.show_issues, out); });
        else print_result(results.back(), options.show_issues, out);
    };
    if (progress) observer.reading = [&](std::size_t index, std::uint64_t position) { progress->reading(index, position); };
    std::vector<model::CrossFileResult> cross_file = run::run_files(plan, observer);
    if (progress) progress->finish();
    for (const auto& unread : unread_folders) {
        results.push_back(unread_folder_result(unread));
        print_result(results.back(), options.show_issues, out);
    }
    bool comparison_not_made = false;
    if (correction_pair) {
        try {
            cross_file.push_back(pipeline::timed_stage("comparison", [&] {
                return compare::compare_correction(correction_pair->first, correction_pair->second);
            }));
        } catch (const std::exception& error) {
            err << terminal_text("Nie udało się porównać korekty z plikiem pierwotnym: " + std::string(error.what())) << "\n";
            comparison_not_made = true;
        }
    }
    for (const auto& compared : cross_file) out << cross_file_line(compared) << "\n";
    out << std::flush;

    // The report, the JSON result and the workbook are written whatever happens to the others: a
    // failure of any is said once on the error stream and ends the run with status 1, as an
    // error does, whatever the files' results (those are in the output that was written).
    bool output_failed = false;
    outputs::RunDescription run{.started = started,
                                .schema = schema_path,
                                .schema_set_sha256 = schema_set_sha256,
                                .schema_origin = obtained.origin,
                                .cross_file = &cross_file};
    for (const auto& result : results)
        if (run.schema_sha256.empty()) run.schema_sha256 = result.schema_sha256;
    const outputs::ResultRefs refs(results.begin(), results.end());
    // Writes one output and tells where; a failure is said with `failure` before its reason.
    auto write_output = [&](const std::string& failure, const auto& write_and_tell) {
        try {
            write_and_tell();
        } catch (const std::exception& error) {
            err << terminal_text(failure + std::string(error.what())) << "\n";
            output_failed = true;
        }
    };
    // --no-report leaves the report out unless --out names where to write it.
    if (!options.no_report || options.out) {
        const fs::path destination =
            options.out ? platform::path_of_utf8(*options.out) : fs::current_path() / "raporty_JPK_KR_PD";
        write_output("Nie udało się zapisać raportu HTML: ", [&] {
            auto written = pipeline::timed_stage("report", [&] {
                return outputs::write_reports(refs, destination, cross_file, run);
            });
            out << "Raport HTML:\n";
            for (const auto& [kind, path] : written) out << "  " << terminal_text(platform::utf8_of(path)) << "\n";
        });
    }
    if (options.json) {
        if (json_to_standard_out) {
            if (auto failure = write_json_to(standard_out, refs, run)) {
                err << *failure << "\n";
                output_failed = true;
            }
        } else {
            const fs::path json_path = platform::path_of_utf8(*options.json);
            write_output("Nie udało się zapisać wyniku JSON: ", [&] {
                pipeline::timed_stage("json", [&] { outputs::write_json_result_file(refs, run, json_path); });
                out << "Wynik JSON:\n  " << terminal_text(*options.json) << "\n";
            });
        }
    }
    if (options.xlsx) {
        const fs::path xlsx_path = platform::path_of_utf8(*options.xlsx);
        write_output("Nie udało się zapisać skoroszytu Excela: ", [&] {
            pipeline::timed_stage("xlsx", [&] { outputs::write_xlsx_workbook(refs, run, xlsx_path); });
            out << "Skoroszyt Excela:\n  " << terminal_text(*options.xlsx) << "\n";
        });
    }
    const bool comparison_failed = std::any_of(cross_file.begin(), cross_file.end(), [](const auto& compared) {
        return compared.status() == model::Status::error;
    });
    return output_failed || comparison_failed || comparison_not_made ? 1 : exit_status(results);
}

int main_entry(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    auto parsed = parse_arguments(arguments, out, err);
    if (!parsed.options) return parsed.exit_status;
    const CliOptions& options = *parsed.options;
    if (options.version) {
        print_version(out);
        return 0;
    }
    if (options.list_codes) {
        print_finding_codes(out);
        return 0;
    }
    if (options.gui ||
        (options.xml.empty() && options.folders.empty() && !options.download_xsd && !options.compare_original)) {
        gui();
        return 0;
    }
    try {
        return cli(options, out, err);
    } catch (const std::exception& error) {
        // Anything no step catches ends the run with its description and status 1; the
        // description can name a path given on the command line.
        err << terminal_text(error.what()) << "\n";
        return 1;
    }
}

}  // namespace veltrona::validator
