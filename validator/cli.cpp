#include "validator/cli.h"
#include "validator/main_window.h"

#include "accounting/options.h"
#include "core/pipeline.h"
#include "core/report.h"
#include "core/schema_bundle.h"
#include "core/schema_download.h"
#include "core/schema.h"
#include "core/stage_timer.h"
#include "validator/report_lines.h"

#include <algorithm>
#include <ostream>
#include <set>
#include <stdexcept>
#include <system_error>

namespace veltrona::validator {
namespace {

namespace fs = std::filesystem;

bool name_ends_with(const fs::path& path, std::string_view suffix) {
    std::string name = path.filename().string();
    return name.size() > suffix.size() && name.ends_with(suffix);
}

// Entries (files or not) whose names end with `suffix`, sorted by path.
std::vector<fs::path> matching_entries(const fs::path& folder, bool recursive, std::string_view suffix) {
    std::vector<fs::path> found;
    std::error_code error;
    auto consider = [&](const fs::directory_entry& entry) {
        if (name_ends_with(entry.path(), suffix)) found.push_back(entry.path());
    };
    if (recursive) {
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
        for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) consider(*it);
    } else {
        fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
        for (; !error && it != fs::directory_iterator(); it.increment(error)) consider(*it);
    }
    std::sort(found.begin(), found.end());
    return found;
}

fs::path absolute_normal(const fs::path& path) {
    std::error_code error;
    auto absolute = fs::absolute(path, error);
    return (error ? path : absolute).lexically_normal();
}

void print_result(const core::FileResult& result, long show_issues, std::ostream& out) {
    out << file_line(result) << "\n";
    long count = static_cast<long>(result.issues.size());
    // A negative number leaves out that many findings from the end, like a slice.
    long shown = show_issues >= 0 ? std::min(show_issues, count) : std::max(0L, count + show_issues);
    for (long i = 0; i < shown; ++i) out << finding_line(result.issues[static_cast<std::size_t>(i)]) << "\n";
    out.flush();
}

// Downloads the official schema to its default place, printing each progress message.
fs::path download_schema(std::ostream& out, const core::SchemaFetch& fetch) {
    auto progress = [&](const std::string& message) { out << message << "\n" << std::flush; };
    return core::download_official_schema(progress, core::default_schema_path(), fetch);
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

int exit_status(const std::vector<core::FileResult>& results) {
    bool any_error = std::any_of(results.begin(), results.end(), [](const auto& r) { return r.status() == "BŁĄD"; });
    if (any_error) return 1;
    bool without_xsd = std::any_of(results.begin(), results.end(), [](const auto& r) { return !r.xsd_valid; });
    return without_xsd ? 2 : 0;
}

}  // namespace

std::optional<std::vector<fs::path>> collect_xml_files(const CliOptions& options) {
    std::vector<fs::path> candidates(options.xml.begin(), options.xml.end());
    if (options.folder) {
        std::error_code error;
        if (!fs::is_directory(*options.folder, error)) return std::nullopt;
        for (const char* suffix : {".xml", ".XML"}) {
            auto found = matching_entries(*options.folder, options.recursive, suffix);
            candidates.insert(candidates.end(), found.begin(), found.end());
        }
    }
    std::vector<fs::path> files;
    std::set<fs::path> seen;
    for (const auto& candidate : candidates) {
        fs::path path = absolute_normal(candidate);
        if (seen.insert(path).second) files.push_back(path);
    }
    return files;
}

int cli(const CliOptions& options, std::ostream& out, std::ostream& err, const core::SchemaFetch& fetch,
        const fs::path& bundled_schema) {
    auto files = collect_xml_files(options);
    if (!files) {
        err << "Nie znaleziono folderu: " << *options.folder << "\n";
        return 2;
    }
    if (files->empty() && !options.download_xsd) {
        err << "Podaj plik --xml PLIK.xml albo --folder FOLDER lub uruchom bez argumentow (GUI).\n";
        return 2;
    }
    if (options.without_xsd && (options.xsd || options.download_xsd)) {
        err << "Nie lacz --without-xsd z --xsd ani --download-xsd.\n";
        return 2;
    }
    std::optional<fs::path> schema_path;
    if (!options.without_xsd) schema_path = options.xsd ? fs::path(*options.xsd) : core::default_schema_path();

    if (options.download_xsd) {
        if (options.xsd) {
            err << "Opcja --download-xsd pobiera tylko domyslny schemat MF, bez --xsd.\n";
            return 2;
        }
        out << "Pobieranie schematu z Ministerstwa Finansow (bez wysylania danych uzytkownika)...\n" << std::flush;
        try {
            schema_path = download_schema(out, fetch);
        } catch (const core::SchemaSetupError& error) {
            err << "BLAD: " << error.what() << "\n";
            return 2;
        }
    } else if (!options.without_xsd && !options.xsd && !fs::exists(*schema_path)) {
        out << "Schemat nie istnieje lokalnie. Pobieram XSD z oficjalnej strony MF...\n" << std::flush;
        try {
            schema_path = download_schema(out, fetch);
        } catch (const core::SchemaSetupError& download_error) {
            // Offline (or the official hosts refuse): the official set shipped with the program
            // serves until a later --download-xsd refreshes it.
            try {
                schema_path = core::install_bundled_schema(core::default_schema_path(), bundled_schema);
            } catch (const core::SchemaSetupError& error) {
                err << "BLAD: " << download_error.what() << "\n" << error.what()
                    << "\nMozesz podac --xsd PLIK.xsd po pobraniu schematu.\n";
                return 2;
            }
            out << "Nie udalo sie pobrac schematu (" << first_line(download_error.what())
                << "); uzyto wbudowanego oficjalnego schematu MF w wersji " << core::BUNDLED_SCHEMA_VERSION
                << ", odswiez go opcja --download-xsd.\n"
                << std::flush;
        }
    }
    if (files->empty()) {
        out << "Zapisano schemat: " << schema_path->string() << "\n";
        return 0;
    }

    std::optional<platform::CompiledSchema> schema;
    if (schema_path) {
        try {
            schema.emplace(core::compile_schema(*schema_path));
        } catch (const core::SchemaSetupError& error) {
            err << "BLAD SCHEMATU: " << error.what() << "\n";
            return 2;
        }
    }

    accounting::AccountingOptions accounting_options;
    try {
        auto path_or_none = [](const std::optional<std::string>& text) {
            return text && !text->empty() ? std::optional<fs::path>(*text) : std::nullopt;
        };
        accounting_options =
            accounting::load_options(path_or_none(options.pd_map), path_or_none(options.rpd_expected), options.tolerance);
    } catch (const std::invalid_argument& error) {
        err << "BLAD PARAMETROW KONTROLI: " << error.what() << "\n";
        return 2;
    } catch (const std::system_error& error) {
        err << "BLAD PARAMETROW KONTROLI: " << error.what() << "\n";
        return 2;
    }

    std::vector<core::FileResult> results;
    results.reserve(files->size());
    for (const auto& file : *files) {
        results.push_back(
            core::validate_file(file, schema_path, schema ? &*schema : nullptr, &accounting_options));
        print_result(results.back(), options.show_issues, out);
    }

    fs::path destination = options.out ? fs::path(*options.out) : fs::current_path() / "raporty_JPK_KR_PD";
    auto written = core::timed_stage("report", [&] { return core::write_reports(results, destination); });
    out << "Raport HTML:\n";
    for (const auto& [kind, path] : written) out << "  " << path.string() << "\n";
    return exit_status(results);
}

int main_entry(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    auto parsed = parse_arguments(arguments, out, err);
    if (!parsed.options) return parsed.exit_status;
    const CliOptions& options = *parsed.options;
    if (options.gui || (options.xml.empty() && !options.folder && !options.download_xsd)) {
        gui();
        return 0;
    }
    return cli(options, out, err);
}

}  // namespace veltrona::validator
