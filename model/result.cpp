/*
 * Gathers the findings and reconciliation rows of one file and derives its counts, verdict and
 * JSON. Up to a limit they stay in memory; later ones go to a spool as text lines, or to a second
 * list in memory once the spool has failed. The readers go through these three places in turn,
 * which gives the order of adding only because nothing is spooled after a failure. Counters are
 * raised as items overflow, so totals need no reading of the spool.
 */
#include "model/result.h"

#include "model/issue_line.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace veltrona::model {
namespace {

Json optional_number(const std::optional<long>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// One JSON object per line; characters outside ASCII stay as they are.
std::string json_line(const Json& object) {
    // Without indentation the object takes one line, as JSON escapes line breaks within strings.
    // Invalid UTF-8 is replaced, where the default handler would throw and lose the row.
    std::string line = object.dump(-1, ' ', false, Json::error_handler_t::replace);
    line += '\n';
    return line;
}

}  // namespace

std::string level_text(Level level) {
    return level == Level::error ? "BŁĄD" : "OSTRZEŻENIE";
}

Level level_from_text(std::string_view text) {
    return text == "BŁĄD" ? Level::error : Level::warning;
}

// Missing line, column and value become null, so every object has the same keys. local_path is not
// written.
Json issue_to_json(const Issue& issue) {
    Json object = Json::object();
    object["level"] = level_text(issue.level);
    object["category"] = issue.category;
    object["code"] = issue.code;
    object["message"] = issue.message;
    object["line"] = optional_number(issue.line);
    object["column"] = optional_number(issue.column);
    object["path"] = issue.path;
    object["technical"] = issue.technical;
    object["account_number"] = issue.account_number;
    object["account_name"] = issue.account_name;
    object["field_path"] = issue.field_path;
    object["field_value"] = issue.field_value ? Json(*issue.field_value) : Json(nullptr);
    return object;
}

FileResult::FileResult(std::string filename_, std::string schema_file_)
    : filename(std::move(filename_)), schema_file(std::move(schema_file_)) {}

Issue make_issue(const FindingKind& kind, Level level, std::string message, IssueDetails details) {
    // A level the table does not give the code would make the documents and the JSON schema
    // describe findings that are not the ones the program writes.
    if (!kind.allows(level))
        throw std::logic_error("finding " + std::string(kind.code()) +
                               " raised at a level its catalogue row does not allow");
    // The details are the base of the aggregate Issue, so they come first in the braces.
    return Issue{std::move(details), level, std::string(kind.category()), std::string(kind.code()), std::move(message)};
}

Issue make_issue(const FindingKind& kind, std::string message, IssueDetails details) {
    // fixed_level() gives a warning for a kind raised at either level, so without this test such a
    // finding would silently become one.
    if (!kind.has_fixed_level())
        throw std::logic_error("finding " + std::string(kind.code()) +
                               " is raised at either level: the check names it");
    return make_issue(kind, kind.fixed_level(), std::move(message), std::move(details));
}

// make_issue throws before anything is stored, so a refused finding leaves the result as it was.
void FileResult::add(const FindingKind& kind, std::string message, IssueDetails details) {
    add(make_issue(kind, std::move(message), std::move(details)));
}

void FileResult::add(const FindingKind& kind, Level level, std::string message, IssueDetails details) {
    add(make_issue(kind, level, std::move(message), std::move(details)));
}

void FileResult::add(Issue issue) {
    // Lines and columns count from 1: anything else is no line, held one way only.
    if (issue.line && *issue.line <= 0) issue.line.reset();
    if (issue.column && *issue.column <= 0) issue.column.reset();
    // Findings gathered in separate results and then joined may each carry the warning
    // about the temporary folder: one is enough.
    if (issue.code == finding::FOLDER_TYMCZASOWY.code()) {
        if (spool_failure_noted_) return;
        // Set before the finding is stored: if the spool refuses it, note_spool_failure must find
        // the flag set, or it would add the warning again without end. A warning joined from
        // another result thus also stands for this result's own.
        spool_failure_noted_ = true;
    }
    // Comes after the line is checked, so a line of 0 or less takes no place, and before the
    // limit, so spooled findings get excerpts too.
    note_place(issue);
    // With a limit of 400, the 400th finding is still kept here and the 401st is the first to
    // overflow.
    if (issues.size() < MAX_ISSUES) {
        issues.push_back(std::move(issue));
        return;
    }
    // Counted whether the spool takes the finding or not, as both ways keep it outside `issues`.
    ++issue_overflow;
    if (issue.level == LEVEL_ERROR) ++overflow_errors;
    if (issue.level == LEVEL_WARNING) ++overflow_warnings;
    std::string line;
    append_issue_line(issue, line);
    if (!spooled(issues_temp_, line)) {
        // Stored before the failure is noted, so the warning comes after the finding that met it.
        issues_after_spool_.push_back(std::move(issue));
        note_spool_failure();
    }
}

namespace {
ExcerptPlace place_of(const IssueDetails& finding) {
    // The finding must have a line; both callers test that first.
    ExcerptPlace place{*finding.line, finding.column.value_or(0), {}};
    // Longer values are left out, so findings on one line that differ only by such a value share a
    // place.
    if (!finding.column && finding.field_value && finding.field_value->size() <= MAX_PLACING_VALUE)
        place.value = *finding.field_value;
    return place;
}
}  // namespace

void FileResult::note_place(const IssueDetails& finding) {
    if (!finding.line) return;
    const ExcerptPlace place = place_of(finding);
    // A place already in the set takes no more room, so the limit is on distinct places.
    if (excerpt_places_.size() < MAX_EXCERPT_PLACES) {
        excerpt_places_.insert(place);
    } else if (!excerpt_places_.contains(place)) {
        // Counts findings, not places: three at the same place past the limit add three.
        ++findings_without_excerpt;
    }
}

const Excerpt* FileResult::excerpt_of(const IssueDetails& finding) const {
    if (!finding.line) return nullptr;
    // The key is built by place_of, as it was when the place was noted, so the two match. A place
    // without an excerpt gives null.
    const auto found = excerpts.find(place_of(finding));
    return found != excerpts.end() ? &found->second : nullptr;
}

void FileResult::add_reconciliation(ReconciliationRow row) {
    if (reconciliation.size() < MAX_RECONCILIATION_ROWS) {
        reconciliation.push_back(std::move(row));
        return;
    }
    ++hidden_reconciliation_rows_;
    // The row is moved only after the spool has refused its line, so it is still whole here.
    if (!spooled(reconciliation_temp_, json_line(row_to_json(row)))) {
        reconciliation_after_spool_.push_back(std::move(row));
        note_spool_failure();
    }
}

Json FileResult::accounting_json() const {
    return figures_to_json(audit, extra_figures, hidden_reconciliation_rows_);
}

bool FileResult::spooled(std::unique_ptr<platform::Spool>& spool, const std::string& line) {
    // One failure stops both spools for good. A later line that got through would be read before
    // the items already kept in memory, out of order.
    if (spool_failure_) return false;
    try {
        // Made at the first overflow; until then the readers get a null spool and skip it.
        if (!spool) spool = std::make_unique<platform::Spool>();
        spool->append(line);
        return true;
    } catch (const std::system_error& error) {
        // The message also serves as the mark of failure. Exceptions of other kinds pass through
        // to the caller.
        spool_failure_ = error.what();
        return false;
    }
}

// Once per result, after the first line the spool refused; the warning itself may land
// after the spool too.
void FileResult::note_spool_failure() {
    // Call only after spooled() has returned false: the message read below is set by then.
    if (spool_failure_noted_) return;
    add(finding::FOLDER_TYMCZASOWY,
        *spool_failure_ + "; dalsze nieprawidlowosci i roznice tego pliku sa przechowywane w pamieci.");
}

std::int64_t FileResult::issues_total() const {
    // 400 findings in memory and 25 past them make 425.
    return static_cast<std::int64_t>(issues.size()) + issue_overflow;
}

std::int64_t FileResult::reconciliation_total() const {
    return static_cast<std::int64_t>(reconciliation.size()) + hidden_reconciliation_rows_;
}

std::int64_t FileResult::errors() const {
    // Findings in memory are counted afresh, those past the limit come from the counter.
    return std::count_if(issues.begin(), issues.end(), [](const Issue& i) { return i.level == LEVEL_ERROR; }) +
           overflow_errors;
}

std::int64_t FileResult::warnings() const {
    return std::count_if(issues.begin(), issues.end(), [](const Issue& i) { return i.level == LEVEL_WARNING; }) +
           overflow_warnings;
}

Status FileResult::status() const {
    // An xsd_valid without a value does not equal false, so a file not checked against a schema
    // passes on to the next test.
    if (!xml_valid || xsd_valid == false || errors() > 0) return Status::error;
    // Tested before warnings, so a file without a schema verdict keeps this status even when it
    // has some.
    if (!xsd_valid.has_value()) return Status::without_xsd;
    if (warnings() > 0) return Status::warnings;
    return Status::ok;
}

std::string status_text(Status status) {
    switch (status) {
    case Status::error:
        return "BŁĄD";
    case Status::without_xsd:
        return "BEZ XSD";
    case Status::warnings:
        return "OSTRZEŻENIA";
    case Status::ok:
        break;
    }
    return "OK";
}

Json FileResult::to_dict() const {
    Json issue_list = Json::array();
    // Lists the findings in memory only; those past the limit show in the overflow counts and
    // totals below. The reconciliation rows are treated alike.
    for (const auto& issue : issues) issue_list.push_back(issue_to_json(issue));
    Json object = Json::object();
    object["filename"] = filename;
    object["size_bytes"] = size_bytes;
    object["xsd_valid"] = xsd_valid ? Json(*xsd_valid) : Json(nullptr);
    object["xml_valid"] = xml_valid;
    object["schema_file"] = schema_file;
    object["schema_sha256"] = schema_sha256;
    object["metadata"] = header ? header_to_json(*header) : Json::object();
    object["counters"] = control_sums_to_json(control_sums);
    object["accounting"] = accounting_json();
    Json rows = Json::array();
    for (const auto& row : reconciliation) rows.push_back(row_to_json(row));
    object["reconciliation"] = std::move(rows);
    Json summary = Json::array();
    for (const auto& row : tax_summary) summary.push_back(row_to_json(row));
    object["tax_summary"] = std::move(summary);
    object["issues"] = std::move(issue_list);
    object["issue_overflow"] = issue_overflow;
    object["overflow_errors"] = overflow_errors;
    object["overflow_warnings"] = overflow_warnings;
    object["status"] = status_text(status());
    object["errors"] = errors();
    object["warnings"] = warnings();
    object["issues_total"] = issues_total();
    object["reconciliation_total"] = reconciliation_total();
    return object;
}

IssueReader FileResult::iter_all_issues() const {
    // The reader points into this result's lists, so the result must stay alive and in place while
    // it is read.
    return IssueReader(issues, issues_temp_.get(), issues_after_spool_,
                       [](const std::string& line) { return issue_from_line(line); });
}

ReconciliationReader FileResult::iter_all_reconciliation() const {
    // Spooled rows are JSON lines, unlike findings, so each is parsed again as it is read.
    return ReconciliationReader(reconciliation, reconciliation_temp_.get(), reconciliation_after_spool_,
                                [](const std::string& line) { return reconciliation_row_from_json(Json::parse(line)); });
}

}  // namespace veltrona::model
