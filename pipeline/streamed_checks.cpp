/*
 * Feeds the records of one document to the business, audit and extra stages as they arrive, and
 * merges their separate buffers into one result at the end. root() comes first, then record() for
 * each record, end() and finish_into(). What a call does hangs on phase_: header records are held
 * until another record or the end triggers header_moment(), after which walk() passes records to
 * the stages. When the order breaks, go_out_of_order() destroys the stages, and from then on
 * records only feed gathered_.
 */
#include "pipeline/streamed_checks.h"

#include "accounting/audit.h"
#include "accounting/year_figures_gathering.h"
#include "core/business_checks.h"
#include "core/root_check.h"
#include "core/schema_findings.h"
#include "extra_checks/extra_checks.h"
#include "model/element.h"
#include "pipeline/stage_guard.h"
#include "platform/invariant.h"

#include <array>
#include <string_view>

namespace veltrona::pipeline {
namespace {

// The positions here index Stages::kept as well. Only the first record of each name directly under
// the root sets its flag.
constexpr std::array<std::string_view, 4> KEPT_RECORDS = {"Naglowek", "Podmiot1", "Ctrl", "RPD"};

bool _is_header_record(std::string_view name) {
    return name == "Naglowek" || name == "Podmiot1";
}

// Names the stages look for wherever they are; a root with one of them would be walked
// as a record with the whole document below it.
bool _is_record_name(std::string_view name) {
    if (name == "Dziennik" || name == "KontoZapis" || name == "Kontrahent") return true;
    return model::is_chart_account_name(name);
}

// Carries the issues only; header, sums, balances and the other results are moved one by one in
// finish_into().
void _append_findings(const model::FileResult& from, model::FileResult& to) {
    for (auto issues = from.iter_all_issues(); auto issue = issues.next();) to.add(std::move(*issue));
}

}  // namespace

// The buffers are declared before the checks because members are built in declaration order and
// the checks are constructed with them; the audit also takes business_out.header.
struct StreamedChecks::Stages {
    Stages(const accounting::AccountingOptions* options, const accounting::StringSet* known_off_balance)
        : business(business_out),
          audit(audit_out, options, business_out.header, known_off_balance),
          extra(extra_out, core::valid_polish_nip) {}

    model::FileResult root_out;
    model::FileResult business_out;
    model::FileResult audit_out;
    model::FileResult extra_out;
    core::BusinessChecks business;
    accounting::AccountingAudit audit;
    extra_checks::ExtraChecks extra;
    StageGuard business_guard{BUSINESS_STAGE};
    StageGuard audit_guard{AUDIT_STAGE};
    StageGuard extra_guard{EXTRA_STAGE};
    std::array<bool, KEPT_RECORDS.size()> kept{};
    std::optional<accounting::YearFiguresGathering> year_figures;
    // A gathering that fails is said as the audit's failures are, and leaves the audit going.
    StageGuard year_figures_guard{AUDIT_STAGE};
};

// A null `facts` means a first reading, which can still go out of order. Otherwise only the
// pointer is stored, so the facts must outlive this object.
StreamedChecks::StreamedChecks(bool with_schema, const accounting::AccountingOptions* accounting_options,
                               const DocumentFacts* facts)
    : with_schema_(with_schema),
      facts_(facts),
      stages_(std::make_unique<Stages>(accounting_options, facts != nullptr ? &facts->off_balance_accounts() : nullptr)) {}

StreamedChecks::~StreamedChecks() = default;

void StreamedChecks::root(model::Element root) {
    kept_.clear();
    // Set before the name is tested, since go_out_of_order() hands root_ to the gathered facts.
    root_ = kept_.append_copy(nullptr, root);
    core::check_root(root, stages_->root_out);
    const bool named_like_record = _is_record_name(model::localname(root));
    if (facts_ == nullptr) {
        if (named_like_record) go_out_of_order();
        return;
    }
    // The second reading: the header is known, every record is walked as it comes.
    whole_root_ = named_like_record;
    // Starting in walking means header_moment() never runs in a second reading and nothing is put
    // into held_.
    phase_ = Phase::walking;
    Stages& s = *stages_;
    s.business_guard.run(s.business_out, [&] { s.business.header(facts_->header_root()); });
    s.extra_guard.run(s.extra_out, [&] { s.extra.header(facts_->header_root()); });
}

bool StreamedChecks::is_container(model::Element element) {
    // Kept whole under a root named like a record.
    return !whole_root_ && model::localname(element) == "ZOiS";
}

model::Element StreamedChecks::keep(model::Element record) { return kept_.append_copy(root_, record); }

void StreamedChecks::record(model::Element record) {
    if (phase_ == Phase::gathering_facts) {
        gathered_->record(record);
        return;
    }
    VELTRONA_INVARIANT(phase_ == Phase::awaiting_header || phase_ == Phase::walking);
    const std::string_view name = model::localname(record);
    bool kept = false;
    const bool under_root = record.parent().is_top();
    if (under_root) {
        for (std::size_t i = 0; i < KEPT_RECORDS.size(); ++i) {
            // With a second Ctrl, the flag is already set, so `kept` stays false and the record is
            // walked without a copy.
            if (name != KEPT_RECORDS[i] || stages_->kept[i]) continue;
            stages_->kept[i] = true;
            kept = true;
            // The header was read without it.
            if (phase_ == Phase::walking && facts_ == nullptr && _is_header_record(name)) {
                // Example: Naglowek, Dziennik, Podmiot1. Dziennik ends the wait for the header, so
                // the first Podmiot1 comes too late. It has no copy under root_ yet, so
                // go_out_of_order() can't find it there and it is passed on separately.
                go_out_of_order();
                gathered_->record(record);
                return;
            }
        }
    }
    // A root named like a record is one record with the whole document below it.
    if (whole_root_) {
        keep(record);
        return;
    }
    if (phase_ == Phase::awaiting_header) {
        // Tests the name, not `kept`: a repeated Naglowek arriving before any other record is held
        // too, and walked in its turn.
        if (under_root && _is_header_record(name)) {
            held_.push_back(keep(record));
            return;
        }
        header_moment();
        // Walking the held records may itself have broken the order, and then the stages are gone
        // and this record belongs to the facts.
        if (phase_ == Phase::gathering_facts) {
            gathered_->record(record);
            return;
        }
    }
    // The walk sees the record where the reading has it; the end sees the copy.
    if (kept) keep(record);
    walk(record);
}

// schema_out_ lies outside Stages, so go_out_of_order() can destroy the stages on the records'
// thread while entries are still being added here.
void StreamedChecks::schema_error(platform::XmlError entry, const xmlNode* element) {
    // Once out of order, the entries are of no use; the flag may come late from the records' thread.
    if (with_schema_ && !facts_only_.load(std::memory_order_relaxed)) core::add_schema_finding(entry, element, schema_out_);
}

void StreamedChecks::header_moment() {
    VELTRONA_INVARIANT(phase_ == Phase::awaiting_header);
    // Set before the held records are walked, because walk() may change it again. In that case
    // go_out_of_order() also clears held_, which is why the loop goes by index and tests both size
    // and phase each time.
    phase_ = Phase::walking;
    Stages& s = *stages_;
    s.business_guard.run(s.business_out, [&] { s.business.header(root_); });
    s.extra_guard.run(s.extra_out, [&] { s.extra.header(root_); });
    for (std::size_t i = 0; i < held_.size() && phase_ == Phase::walking; ++i) walk(held_[i]);
    held_.clear();
}

void StreamedChecks::walk(model::Element record) {
    Stages& s = *stages_;
    s.business_guard.run(s.business_out, [&] { s.business.walk(record); });
    s.audit_guard.run(s.audit_out, [&] { s.audit.walk(record); });
    // go_out_of_order() destroys the stages, leaving `s` dangling, so nothing after it may touch
    // them.
    if (s.audit.out_of_order()) {
        go_out_of_order();
        return;
    }
    s.extra_guard.run(s.extra_out, [&] { s.extra.walk(record); });
    if (s.year_figures) s.year_figures_guard.run(s.audit_out, [&] { s.year_figures->note(record); });
}

void StreamedChecks::go_out_of_order() {
    VELTRONA_INVARIANT(phase_ == Phase::awaiting_header || phase_ == Phase::walking);
    phase_ = Phase::gathering_facts;
    facts_only_.store(true, std::memory_order_relaxed);
    gathered_ = std::make_unique<DocumentFacts>();
    gathered_->root(root_);
    // The header records and accounts read so far; the records still to come follow.
    for (model::Element child = root_.first_child(); child; child = child.next_sibling()) {
        if (_is_header_record(model::localname(child))) gathered_->record(child);
    }
    // Must come before the reset below, which destroys the audit that holds these accounts.
    if (stages_ != nullptr) gathered_->note_registered(stages_->audit.registered_accounts());
    // The checks of this reading are of no further use.
    stages_.reset();
    held_.clear();
}

void StreamedChecks::end() {
    if (phase_ == Phase::gathering_facts) return;
    const model::Element root = root_;
    // Still waiting here means that no record other than header records came, perhaps none at all;
    // the header is read and the held records walked now.
    if (phase_ == Phase::awaiting_header) header_moment();
    if (whole_root_) walk(root);
    // A root is kept whole only in a second reading, whose order never breaks.
    VELTRONA_INVARIANT(phase_ == Phase::walking);
    Stages& s = *stages_;
    s.business_guard.run(s.business_out, [&] { s.business.finish(root); });
    s.audit_guard.run(s.audit_out, [&] { s.audit.finish(root); });
    s.extra_guard.run(s.extra_out, [&] { s.extra.finish(); });
    root_ = nullptr;
    phase_ = Phase::ended;
}

void StreamedChecks::finish_into(const platform::XmlStreamOutcome& outcome, model::FileResult& result) {
    VELTRONA_INVARIANT(phase_ == Phase::ended && stages_ != nullptr);
    Stages& s = *stages_;

    _append_findings(s.root_out, result);
    if (with_schema_) {
        // Zero counts as valid, a positive outcome as invalid, and a negative one as a failure of
        // the validation itself, for which the collected messages are reported together instead of
        // as separate findings.
        result.xsd_valid = outcome.schema_outcome == 0;
        if (outcome.schema_outcome < 0) {
            std::vector<std::string> messages;
            for (auto issues = schema_out_.iter_all_issues(); auto issue = issues.next();) {
                messages.push_back(std::move(issue->technical));
            }
            // An invalid outcome without any recorded entry still gets a finding, so the result is
            // never marked invalid without one.
            core::add_schema_failure(messages, result);
        } else if (outcome.schema_outcome > 0 && schema_out_.issues_total() == 0) {
            core::add_schema_finding_without_entry(result);
        } else if (outcome.schema_outcome > 0) {
            for (auto issues = schema_out_.iter_all_issues(); auto issue = issues.next();) {
                // Paths are resolved only now because this needs later_sibling, which comes with
                // the outcome of the whole reading.
                issue->path = platform::resolve_node_path(issue->path, outcome.later_sibling);
                issue->local_path = platform::resolve_node_path(issue->local_path, outcome.later_sibling);
                result.add(std::move(*issue));
            }
        }
    }

    _append_findings(s.business_out, result);
    // The audit was constructed with this header, so it is moved out only after end() has run the
    // audit's last step.
    result.header = std::move(s.business_out.header);
    result.control_sums = std::move(s.business_out.control_sums);

    _append_findings(s.audit_out, result);
    for (auto rows = s.audit_out.iter_all_reconciliation(); auto row = rows.next();) {
        result.add_reconciliation(std::move(*row));
    }
    result.tax_summary = std::move(s.audit_out.tax_summary);
    result.balances = std::move(s.audit_out.balances);
    result.chart = std::move(s.audit_out.chart);
    result.audit = std::move(s.audit_out.audit);

    _append_findings(s.extra_out, result);
    result.extra_figures = std::move(s.extra_out.extra_figures);
    phase_ = Phase::finished;
}

// Needs the stages, which a broken order destroys, and records walked before this call are not
// noted.
void StreamedChecks::gather_year_figures() { stages_->year_figures.emplace(); }

// The phase is tested first because stages_ is null once the order has broken.
std::optional<model::YearFigures> StreamedChecks::take_year_figures() {
    // Figures gathered part way would compare as if accounts were missing.
    if (phase_ != Phase::finished || !stages_->year_figures || stages_->year_figures_guard.failed())
        return std::nullopt;
    return stages_->year_figures->take();
}

}  // namespace veltrona::pipeline
