/*
 * Builds one HTML report in small pieces and puts it in place only once it is complete. The public
 * overloads all end in detail::write_reports_observed, which settles the file name, opens the
 * OutputFile, has write_document fill it and then commits. write_document shares one text buffer
 * with the append functions: they add to it, and a local emit passes it to the file and empties
 * it. The order of these calls is the order of the page: summary, overview, the files' sections,
 * then the comparisons between files.
 */
#include "outputs/report.h"

#include "outputs/report_cross_file.h"
#include "outputs/report_paper.h"
#include "outputs/report_sections.h"
#include "outputs/report_summary.h"
#include "platform/local_time.h"
#include "platform/output_file.h"
#include "platform/utf8_path.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace veltrona::outputs {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

}  // namespace

// Only A to Z are lowered, so the locale plays no part: "Report.HTML" counts as a file,
// "report.html.bak" as a folder. A name that is nothing but ".html" has no extension for
// std::filesystem and so counts as a folder too.
bool names_report_file(const fs::path& destination) {
    std::string suffix = platform::utf8_of(destination.extension());
    for (char& c : suffix) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return suffix == ".html" || suffix == ".htm";
}

namespace {

// raport_JPK_KR_PD_20250301_141503_027415.html, from the local time.
std::string report_file_name(Clock::time_point now) {
    std::time_t seconds = Clock::to_time_t(now);
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
    // The remainder takes the sign of the count, so a clock before 1970 gives a negative one: -1
    // becomes 999999. Without this the %06lld below would put a minus sign in the name.
    if (micros < 0) micros += 1000000;
    const std::tm local = platform::local_calendar(seconds);
    char name[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the + 1900 and + 1. With a four-digit year
    // the name has 44 characters, which fits the buffer.
    std::snprintf(name, sizeof name, "raport_JPK_KR_PD_%04d%02d%02d_%02d%02d%02d_%06lld.html", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<long long>(micros));
    return name;
}

// 2025-03-01 13:15 UTC
std::string generated_at(Clock::time_point now) {
    std::time_t seconds = Clock::to_time_t(now);
    const std::tm utc = platform::utc_calendar(seconds);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc);
    return text;
}

// Writes the document piece by piece; the pieces stay small whatever the number of rows.
void write_document(platform::OutputFile& file, const ResultRefs& results, Clock::time_point now,
                    const std::vector<model::CrossFileResult>& cross_file, const RunDescription* run) {
    std::string piece;
    // Clearing after the write is what keeps a piece from reaching the file twice. Text appended
    // after the last emit would never be written, so the function has to end with one.
    auto emit = [&] {
        file.write(piece);
        piece.clear();
    };
    // The page rules belong to the start of the document, so they are built for the whole list
    // before any section. They count the files from 1 in list order, as `number` does below; the
    // two counts must stay in step, or a section would print under another file's header.
    std::string page_rules;
    append_page_rules(page_rules, results);
    append_document_start(piece, generated_at(now), page_rules);
    emit();
    append_summary(piece, results, run, now);
    emit();
    append_overview(piece, results);
    emit();
    std::size_t number = 0;
    for (const model::FileResult& result : results) {
        append_section_start(piece, result, ++number);
        emit();
        // A file without reconciliation rows gets no table at all, not an empty one. The opening
        // of the table leaves with the first row, its end with a later piece.
        if (result.reconciliation_total() != 0) {
            append_reconciliation_start(piece, result);
            auto rows = result.iter_all_reconciliation();
            while (auto row = rows.next()) {
                append_reconciliation_row(piece, *row);
                emit();
            }
            append_reconciliation_end(piece);
        }
        append_tax_summary(piece, result);
        append_issues_heading(piece, result);
        // Takes emit along because it can outgrow one piece itself. It reads the findings with
        // readers of its own, so the table below starts again from the first finding.
        append_print_groups(piece, result, emit);
        append_issues_start(piece, result);
        emit();
        auto issues = result.iter_all_issues();
        while (auto issue = issues.next()) {
            append_issue_row(piece, *issue, result.excerpt_of(*issue));
            emit();
        }
        append_section_end(piece, result);
    }
    // Only series are numbered, from 1: two of them get "seria-plikow-1" and "seria-plikow-2". The
    // series test comes first, so a result that also holds a comparison is still named as a
    // series.
    std::size_t series = 0;
    for (const model::CrossFileResult& compared : cross_file) {
        append_cross_file_section(piece, compared,
                                  compared.series       ? "seria-plikow-" + std::to_string(++series)
                                  : compared.comparison ? std::string("porownanie-korekty")
                                                        : std::string("porownanie-plikow"));
        emit();
    }
    append_document_end(piece);
    emit();
}

}  // namespace

namespace detail {

ReportPaths write_reports_observed(const ResultRefs& results, const fs::path& destination,
                                   const std::function<void()>& on_temp_created,
                                   const std::vector<model::CrossFileResult>& cross_file, const RunDescription* run) {
    if (results.empty()) throw std::invalid_argument("Brak wyników do zapisania w raporcie.");
    // One reading of the clock serves both the file name and the times inside the report, so they
    // describe the same moment even when writing takes long. The name shows it in local time, the
    // document start in UTC.
    auto now = Clock::now();
    fs::path report = names_report_file(destination) ? destination
                                                     : destination / platform::path_of_utf8(report_file_name(now));
    platform::OutputFile file(report);
    if (on_temp_created) on_temp_created();
    write_document(file, results, now, cross_file, run);
    // Reached only when the whole document was written; an exception from write_document skips it,
    // and the report path keeps what it had.
    file.commit();
    return {{"html", report}};
}

}  // namespace detail

ReportPaths write_reports(const ResultRefs& results, const fs::path& destination) {
    // The empty function counts as false in write_reports_observed, so nothing is called there.
    // The comparisons default to an empty list and the run to null.
    return detail::write_reports_observed(results, destination, {});
}

ReportPaths write_reports(const ResultRefs& results, const fs::path& destination,
                          const std::vector<model::CrossFileResult>& cross_file) {
    return detail::write_reports_observed(results, destination, {}, cross_file);
}

ReportPaths write_reports(const ResultRefs& results, const fs::path& destination,
                          const std::vector<model::CrossFileResult>& cross_file, const RunDescription& run) {
    return detail::write_reports_observed(results, destination, {}, cross_file, &run);
}

ReportPaths write_reports(const std::vector<model::FileResult>& results, const fs::path& destination) {
    // Makes a list of references, not copies of the results. It lives until the call returns, and
    // `results` outlives it.
    return write_reports(ResultRefs(results.begin(), results.end()), destination);
}

}  // namespace veltrona::outputs
