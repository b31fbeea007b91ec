#pragma once
// The result of validating one file: its findings, flags, header data, control sums,
// audit figures and rows. Findings and reconciliation rows beyond the in-memory
// limits go to spools owned by the result, kept in the process's shared spool file
// (platform/spool_store.h), so any number of results needs one open descriptor.

#include "model/audit_figures.h"
#include "model/audit_rows.h"
#include "model/chart_table.h"
#include "model/excerpt.h"
#include "model/header_data.h"
#include "model/level.h"
#include "finding_codes.h"
#include "platform/spool_store.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace veltrona::model {

using Json = nlohmann::ordered_json;

inline constexpr std::size_t MAX_ISSUES = 400;
inline constexpr std::size_t MAX_RECONCILIATION_ROWS = 350;

// The verdict on a file; written out as "BŁĄD", "BEZ XSD", "OSTRZEŻENIA" or "OK".
enum class Status { error, without_xsd, warnings, ok };
std::string status_text(Status status);

std::string level_text(Level level);
// The level written as level_text writes it; a warning for any other text.
Level level_from_text(std::string_view text);

// Where a finding is and what it concerns: the optional arguments of FileResult::add,
// given by name: result.add(finding::BRAK_KONTA_W_ZOIS, message, {.line = 12, .field_path = "..."}).
struct IssueDetails {
    std::optional<long> line;
    std::optional<long> column;
    std::string path;
    std::string local_path;  // the path of local names (platform::local_node_path)
    std::string technical;
    std::string account_number;
    std::string account_name;
    std::string field_path;
    std::optional<std::string> field_value;

    bool operator==(const IssueDetails&) const = default;
};

// One finding: what it is, then where (the details it was added with).
struct Issue : IssueDetails {
    Level level = Level::warning;
    std::string category;
    std::string code;
    std::string message;

    bool operator==(const Issue&) const = default;
};

Json issue_to_json(const Issue& issue);

// A finding of `kind`, at its own level or at `level`, for results that gather findings outside
// a FileResult (the checks across files). Throws std::logic_error when the catalogue does not
// allow the level, or gives the kind no level of its own when none is named.
Issue make_issue(const FindingKind& kind, std::string message, IssueDetails details = {});
Issue make_issue(const FindingKind& kind, Level level, std::string message, IssueDetails details = {});

// Every finding or reconciliation row of a result, in the order added: in memory first,
// then the spooled ones, then those kept in memory after the spool could not take more.
// Each reader starts at the beginning, so the sequence can be read many times.
template <class Item>
class SpoolReader {
public:
    using Decode = Item (*)(const std::string& line);
    SpoolReader(const std::vector<Item>& in_memory, const platform::Spool* spool, const std::vector<Item>& after_spool,
                Decode decode)
        : in_memory_(&in_memory), after_spool_(&after_spool), decode_(decode) {
        if (spool != nullptr) spool_.emplace(*spool);
    }
    std::optional<Item> next() {
        if (index_ < in_memory_->size()) return (*in_memory_)[index_++];
        if (spool_ && spool_->next(line_)) return decode_(line_);
        if (after_index_ < after_spool_->size()) return (*after_spool_)[after_index_++];
        return std::nullopt;
    }

private:
    const std::vector<Item>* in_memory_;
    const std::vector<Item>* after_spool_;
    Decode decode_;
    std::size_t index_ = 0;
    std::size_t after_index_ = 0;
    std::optional<platform::LineReader> spool_;
    std::string line_;
};

using IssueReader = SpoolReader<Issue>;
using ReconciliationReader = SpoolReader<ReconciliationRow>;

class FileResult {
public:
    explicit FileResult(std::string filename = {}, std::string schema_file = {});
    FileResult(FileResult&&) noexcept = default;
    FileResult& operator=(FileResult&&) noexcept = default;
    FileResult(const FileResult&) = delete;
    FileResult& operator=(const FileResult&) = delete;

    std::string filename;
    std::uint64_t size_bytes = 0;
    std::optional<bool> xsd_valid;
    bool xml_valid = false;
    std::string schema_file;
    std::string schema_sha256;
    std::string file_sha256;  // of the bytes read; empty when the file could not be read whole
    // The hash of the whole schema set the file was checked against, when known (the
    // program's own per-user or shipped set); not part of to_dict().
    std::string schema_set_sha256;
    // What the file says about itself; no value until the business checks read it.
    std::optional<HeaderData> header;
    // C_1 … C_5 in that order when the file has a Ctrl section; empty otherwise.
    std::vector<ControlSum> control_sums;
    // The accounting audit's figures and the supplementary checks' counters, each from
    // the moment its stage starts.
    std::optional<AuditFigures> audit;
    std::optional<ExtraCheckFigures> extra_figures;
    std::vector<ReconciliationRow> reconciliation;
    std::vector<TaxSummaryRow> tax_summary;
    // The closing balances the report draws; no value until the audit has reconciled the
    // accounts. Not part of to_dict().
    std::optional<BalanceOverview> balances;
    // The chart of accounts with the recomputed figures, filled at the audit's end; for the
    // workbook, not part of to_dict().
    ChartTable chart;
    std::vector<Issue> issues;
    std::int64_t issue_overflow = 0;
    std::int64_t overflow_errors = 0;
    std::int64_t overflow_warnings = 0;

    // The file's lines behind the findings, by place, for the first MAX_EXCERPT_PLACES
    // places of findings with a line (pipeline/excerpts.h fills them in after the checks).
    std::map<ExcerptPlace, Excerpt> excerpts;
    // Findings with a line whose place came after those.
    std::int64_t findings_without_excerpt = 0;
    // The places the excerpts are for, and the excerpt of a finding, if any.
    const std::set<ExcerptPlace>& excerpt_places() const { return excerpt_places_; }
    const Excerpt* excerpt_of(const IssueDetails& finding) const;

    // A finding of a kind the catalogue names (finding_codes.h), at the kind's own level.
    void add(const FindingKind& kind, std::string message, IssueDetails details = {});
    // A finding of a kind raised at either level, at the level the check chose; the level
    // must be one the catalogue allows for the kind.
    void add(const FindingKind& kind, Level level, std::string message, IssueDetails details = {});
    // A finding made by another result (a stage's buffer, a spool), passed on as it is.
    void add(Issue issue);
    void add_reconciliation(ReconciliationRow row);
    // Reconciliation rows beyond the MAX_RECONCILIATION_ROWS kept in memory.
    std::int64_t hidden_reconciliation_rows() const { return hidden_reconciliation_rows_; }
    // The audit figures with the hidden rows' count, as the report and the JSON show them.
    Json accounting_json() const;

    IssueReader iter_all_issues() const;
    ReconciliationReader iter_all_reconciliation() const;

    std::int64_t issues_total() const;
    std::int64_t reconciliation_total() const;
    std::int64_t errors() const;
    std::int64_t warnings() const;
    Status status() const;

    Json to_dict() const;

private:
    bool spooled(std::unique_ptr<platform::Spool>& spool, const std::string& line);
    void note_spool_failure();

    void note_place(const IssueDetails& finding);

    std::set<ExcerptPlace> excerpt_places_;
    std::unique_ptr<platform::Spool> issues_temp_;
    std::unique_ptr<platform::Spool> reconciliation_temp_;
    // When the temporary folder refuses (full, removed, closed), what comes later stays in
    // memory: a run never loses a finding for the lack of disk space.
    std::optional<std::string> spool_failure_;
    bool spool_failure_noted_ = false;
    std::vector<Issue> issues_after_spool_;
    std::vector<ReconciliationRow> reconciliation_after_spool_;
    std::int64_t hidden_reconciliation_rows_ = 0;
};

}  // namespace veltrona::model
