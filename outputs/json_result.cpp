/*
 * Writes the result of one run as a single JSON document, handed out in pieces through a callback.
 * Small parts are built as Json objects and dumped whole. Where a long list belongs inside such an
 * object, its closing brace is cut off, the list is written by hand after it, one element at a
 * time, and the brace is written last. The pieces therefore form valid JSON only in the order in
 * which write_json_result and write_correction_comparison emit them.
 */
#include "outputs/json_result.h"

#include "model/constants.h"
#include "platform/local_time.h"
#include "platform/output_file.h"
#include "platform/text.h"
#include "platform/utf8_path.h"

#include <ctime>

namespace veltrona::outputs {
namespace {

// Indent -1 keeps each value on one line. The replace handler matters because the default one
// throws on invalid UTF-8, which would break off a document that is already partly written.
std::string dumped(const model::Json& value) { return value.dump(-1, ' ', false, model::Json::error_handler_t::replace); }

// "2026-12-15T09:05:33Z"
std::string utc_text(std::chrono::system_clock::time_point moment) {
    // The conversion to time_t drops the fraction of a second, which the format has no place for.
    // The text takes 20 characters, so the buffer has room to spare.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    const std::tm parts = platform::utc_calendar(seconds);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Null stands for "not known" in the output, so a reader need not treat an empty string as a
// special case.
model::Json optional_text(const std::string& text) { return text.empty() ? model::Json(nullptr) : model::Json(text); }

// The lines behind a finding, and where its value stands in its own line (in characters).
model::Json excerpt_json(const model::Excerpt* excerpt, const model::Issue& issue) {
    // A finding without an excerpt gets null here, not an object with an empty list.
    if (excerpt == nullptr) return nullptr;
    model::Json lines = model::Json::array();
    model::Json value_at = nullptr;
    for (const auto& line : excerpt->lines) {
        lines.push_back({{"number", line.number},
                         {"text", line.piece.text},
                         {"cut_before", line.piece.cut_before},
                         {"cut_after", line.piece.cut_after}});
        // Only the finding's own line is searched, since the same value may also stand in a
        // neighbouring line. Without a match, or without a value to look for, value_at stays null.
        if (line.number != issue.line || !issue.field_value) continue;
        if (auto found = model::value_in_line(line.piece.text, *issue.field_value)) {
            const std::string_view text = line.piece.text;
            // The match is a pair of byte offsets, while the output counts code points. For the
            // value "12" in "ąb12" the bytes are 3 to 5, because "ą" takes two, and the result is
            // start 2, end 4. The end is exclusive, and both count from the start of the written
            // piece, which may be cut.
            const auto start = platform::code_point_count(text.substr(0, found->first));
            value_at = {{"line", line.number},
                        {"start", start},
                        {"end", start + platform::code_point_count(text.substr(found->first, found->second - found->first))}};
        }
    }
    return {{"lines", std::move(lines)}, {"value_at", std::move(value_at)}};
}

// "error", "warning": the level in ASCII for programs.
const char* level_id(model::Level level) { return level == model::Level::error ? "error" : "warning"; }

const char* status_id(model::Status status) {
    // There is no default branch, so a compiler that checks enum switches can point at a status
    // added later; until it is handled here it would come out as "ok".
    switch (status) {
    case model::Status::error:
        return "error";
    case model::Status::without_xsd:
        return "no_xsd";
    case model::Status::warnings:
        return "warnings";
    case model::Status::ok:
        break;
    }
    return "ok";
}

// Serves both the findings of a file and those of checks across files; the latter pass a null
// excerpt. Each key is present in every finding, with null where nothing is known, so readers can
// rely on one fixed shape.
model::Json finding_json(const model::Issue& issue, const model::Excerpt* excerpt) {
    model::Json object = model::Json::object();
    object["level"] = model::level_text(issue.level);
    object["level_id"] = level_id(issue.level);
    object["category"] = issue.category;
    object["code"] = issue.code;
    object["message"] = issue.message;
    object["line"] = issue.line ? model::Json(*issue.line) : model::Json(nullptr);
    object["column"] = issue.column ? model::Json(*issue.column) : model::Json(nullptr);
    object["place"] = optional_text(issue.field_path);
    object["xpath"] = optional_text(issue.path);
    object["path"] = optional_text(issue.local_path);
    // Null only when both parts are empty. If just one is known, the object is written and the
    // other part is an empty string.
    object["account"] = issue.account_number.empty() && issue.account_name.empty()
                            ? model::Json(nullptr)
                            : model::Json{{"number", issue.account_number}, {"name", issue.account_name}};
    // Unlike the texts passed through optional_text, an empty value is kept as "", because a field
    // that is empty differs from a finding that has no value.
    object["value"] = issue.field_value ? model::Json(*issue.field_value) : model::Json(nullptr);
    object["technical"] = optional_text(issue.technical);
    object["excerpt"] = excerpt_json(excerpt, issue);
    return object;
}

// Everything of a file but its rows and findings, which follow it streamed.
model::Json file_head(const model::FileResult& result) {
    // The caller cuts the closing brace and goes on with a comma and "reconciliation", so this
    // object must hold at least one key, and must not itself use the keys "reconciliation" or
    // "findings".
    model::Json object = model::Json::object();
    object["path"] = result.filename;
    object["size_bytes"] = result.size_bytes;
    object["status"] = model::status_text(result.status());
    object["status_id"] = status_id(result.status());
    object["sha256"] = optional_text(result.file_sha256);
    object["xml_valid"] = result.xml_valid;
    // Three states: true, false, and null when there is no schema verdict.
    object["xsd_valid"] = result.xsd_valid ? model::Json(*result.xsd_valid) : model::Json(nullptr);
    object["counts"] = {{"errors", result.errors()},
                        {"warnings", result.warnings()},
                        {"findings", result.issues_total()},
                        {"reconciliation_rows", result.reconciliation_total()}};
    object["metadata"] = result.header ? model::header_to_json(*result.header) : model::Json::object();
    object["accounting"] = result.accounting_json();
    object["control_sums"] = model::control_sums_to_json(result.control_sums);
    // Declared as an array from the start, so that a file without rows gives [] and not null.
    model::Json summary = model::Json::array();
    for (const model::TaxSummaryRow& row : result.tax_summary) summary.push_back(model::row_to_json(row));
    object["tax_summary"] = std::move(summary);
    object["findings_without_excerpt"] = result.findings_without_excerpt;
    return object;
}

// A check that compared files: its files, counts and findings (which have no excerpts).
model::Json cross_file_json(const model::CrossFileResult& result) {
    model::Json object = model::Json::object();
    object["title"] = result.title;
    object["status"] = model::status_text(result.status());
    object["status_id"] = status_id(result.status());
    object["files"] = result.files;
    // These keys appear only for a series of periods; other checks leave them out altogether,
    // without nulls.
    if (result.series) {
        const model::SeriesFacts& series = *result.series;
        object["nip"] = series.nip;
        object["year_from"] = series.year_from;
        object["year_to"] = series.year_to;
        object["covers_whole_year"] = series.covers_whole_year;
        model::Json members = model::Json::array();
        for (const auto& member : series.members)
            members.push_back({{"path", member.file},
                               {"period_from", member.period_from},
                               {"period_to", member.period_to},
                               {"purpose", member.purpose},
                               {"created", member.created},
                               {"used", member.used}});
        object["members"] = std::move(members);
    }
    object["counts"] = {{"errors", result.errors()}, {"warnings", result.warnings()}};
    model::Json findings = model::Json::array();
    for (const auto& issue : result.issues) findings.push_back(finding_json(issue, nullptr));
    object["findings"] = std::move(findings);
    return object;
}

model::Json compared_file_json(const model::ComparedFile& file) {
    return {{"path", file.path},         {"nip", file.nip},
            {"year_from", file.year_from}, {"year_to", file.year_to},
            {"period_from", file.period_from}, {"period_to", file.period_to},
            {"purpose", file.purpose},   {"created", file.created}};
}

// Wraps the list in an otherwise default Difference and takes its "fields" back out, so these
// changes have the same JSON form as the fields of a listed difference.
model::Json field_changes_json(const std::vector<model::FieldChange>& fields) {
    model::Difference holder{.fields = fields};
    return model::difference_to_json(holder)["fields"];
}

model::Json list_counts(const model::DifferenceList& list) {
    return {{"added", list.count(model::Change::added)},
            {"removed", list.count(model::Change::removed)},
            {"changed", list.count(model::Change::changed)}};
}

// A correction beside its original: the check's findings, both files' facts, the totals, then
// every difference of each list read back from its spool one line at a time.
void write_correction_comparison(const model::CrossFileResult& result,
                                 const std::function<void(std::string_view)>& write) {
    // The caller must have checked that comparison is set; dereferencing an empty optional is
    // undefined.
    const model::Comparison& comparison = *result.comparison;
    model::Json head = cross_file_json(result);
    head["original"] = compared_file_json(comparison.original);
    head["correction"] = compared_file_json(comparison.correction);
    head["compared"] = comparison.compared;
    head["without_differences"] = comparison.without_differences();
    head["summary"] = {{"accounts", list_counts(comparison.accounts)},
                       {"entries", list_counts(comparison.entries)},
                       {"contractors", list_counts(comparison.contractors)},
                       {"totals_changed", comparison.totals_changed()}};
    head["control"] = field_changes_json(comparison.control);
    head["rpd"] = field_changes_json(comparison.rpd);
    std::string text = dumped(head);
    // Drops the closing brace so that the three lists below become further keys of the same
    // object; the last write puts it back.
    text.pop_back();
    write(",\"comparison\":" + text);
    const std::pair<const char*, const model::DifferenceList*> lists[] = {
        {"accounts", &comparison.accounts}, {"entries", &comparison.entries}, {"contractors", &comparison.contractors}};
    for (const auto& [name, list] : lists) {
        write(std::string(",\"") + name + "\":[");
        platform::LineReader lines(list->all());
        std::string line;
        bool first = true;
        while (lines.next(line)) {
            // The spooled line goes out as it is, without parsing or escaping, so each one must
            // already be a complete JSON value. The separator is written before the element, which
            // leaves no comma after the last one.
            write((first ? "\n" : ",\n") + line);
            first = false;
        }
        write("]");
    }
    write("}");
}

}  // namespace

void write_json_result(const ResultRefs& results, const RunDescription& run,
                       const std::function<void(std::string_view)>& write) {
    model::Json head = model::Json::object();
    head["format_version"] = JSON_RESULT_FORMAT_VERSION;
    head["program"] = {{"name", model::APP_NAME}, {"version", model::APP_VERSION}};
    head["started_at"] = utc_text(run.started);
    head["schema"] = nullptr;
    if (run.schema) {
        // A schema without a recorded origin falls back to the default one: "given", with version
        // and obtained_at null.
        const model::SchemaOrigin origin = run.schema_origin.value_or(model::SchemaOrigin{});
        head["schema"] = {{"path", platform::utf8_of(*run.schema)},
                          {"sha256", run.schema_sha256},
                          {"set_sha256", optional_text(run.schema_set_sha256)},
                          {"origin", model::origin_id(origin.kind)},
                          {"version", optional_text(origin.version)},
                          {"obtained_at", optional_text(origin.obtained_at)}};
    }
    std::string text = dumped(head);
    text.pop_back();  // the closing brace: the files follow
    write(text + ",\"files\":[");
    bool first_file = true;
    for (const model::FileResult& result : results) {
        std::string file = dumped(file_head(result));
        file.pop_back();
        // The file's object stays open here: its head is followed by the rows, then the findings,
        // and "]}" closes it after both loops.
        write((first_file ? "\n" : ",\n") + file + ",\"reconciliation\":[");
        first_file = false;
        auto rows = result.iter_all_reconciliation();
        bool first = true;
        while (auto row = rows.next()) {
            write((first ? "" : ",") + dumped(model::row_to_json(*row)));
            first = false;
        }
        write("],\"findings\":[");
        auto issues = result.iter_all_issues();
        first = true;
        while (auto issue = issues.next()) {
            // The excerpt is fetched for the one finding at hand, so excerpts do not pile up in
            // memory either.
            write((first ? "\n" : ",\n") + dumped(finding_json(*issue, result.excerpt_of(*issue))));
            first = false;
        }
        write("]}");
    }
    // Closes "files", which is a valid empty array when there are no results. The root object is
    // still open for the keys below.
    write("\n]");
    // Comparisons with last year's file, then the series of periods.
    for (const bool series : {false, true}) {
        // Without checks across files neither key is written.
        if (run.cross_file == nullptr) break;
        bool first = true;
        for (const model::CrossFileResult& compared : *run.cross_file) {
            // One pass for each kind, because an array has to be written in one stretch while the
            // kinds may be mixed in the vector. Corrections are left to the loop below.
            if (compared.series.has_value() != series || compared.comparison) continue;
            // The first match opens the array, so a kind without results has no key at all instead
            // of an empty list.
            write(std::string(first ? (series ? ",\"series\":[\n" : ",\"comparisons\":[\n") : ",\n") +
                  dumped(cross_file_json(compared)));
            first = false;
        }
        if (!first) write("\n]");
    }
    // A correction compared with its original, at most one a run.
    if (run.cross_file != nullptr)
        for (const model::CrossFileResult& compared : *run.cross_file)
            if (compared.comparison) {
                // Stopping after the first keeps the key "comparison" unique in the root object.
                write_correction_comparison(compared, write);
                break;
            }
    write("}\n");
}

void write_json_result_file(const ResultRefs& results, const RunDescription& run,
                            const std::filesystem::path& destination) {
    platform::OutputFile file(destination);
    write_json_result(results, run, [&file](std::string_view bytes) { file.write(bytes); });
    // Reached only when the whole document has been written; an exception on the way skips the
    // commit.
    file.commit();
}

}  // namespace veltrona::outputs
