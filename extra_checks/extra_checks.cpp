/*
 * Runs the supplementary checks over one document and shares their state between three steps.
 * header has to come first, because it builds the journal and ksef checkers that the later steps
 * dereference without a test. walk sends each element to the checker for its name and may be
 * called for one subtree after another, with the counters carried on. finish comes last, since
 * numbering gaps and totals are known only once the entries have been seen.
 */
#include "extra_checks/extra_checks.h"

#include "extra_checks/account_names.h"
#include "extra_checks/contractors.h"
#include "extra_checks/dates.h"
#include "extra_checks/fields.h"
#include "extra_checks/journal.h"
#include "extra_checks/ksef_checks.h"
#include "extra_checks/subject.h"
#include "model/element.h"

#include <optional>
#include <string_view>

namespace veltrona::extra_checks {

struct ExtraChecks::State {
    detail::ContractorChecks contractors;
    // Both optionals are empty until header supplies the creation date they are built with.
    std::optional<detail::JournalChecks> journal;
    std::optional<detail::KsefChecks> ksef;
};

ExtraChecks::ExtraChecks(model::FileResult& result, NipTest valid_nip)
    : result_(result), valid_nip_(valid_nip), state_(std::make_unique<State>()) {}

// Defined here, where State is complete, as unique_ptr needs the full type to destroy it.
ExtraChecks::~ExtraChecks() = default;

void ExtraChecks::header(model::Element root) {
    detail::check_subject(root, result_, valid_nip_);
    const std::optional<Date> created = creation_date(root);
    state_->journal.emplace(created);
    model::Element identifiers = model::child_element(model::child_element(root, "Podmiot1"), "IdentyfikatorPodmiotu");
    // A missing identifier block gives an empty NIP rather than ending the step.
    const std::string subject_nip = identifiers != nullptr ? detail::text_of(model::child_element(identifiers, "NIP")) : "";
    state_->ksef.emplace(valid_nip_, subject_nip, created);
    // Created before the walk so that it exists, empty, even when a check fails midway.
    if (!result_.extra_figures) result_.extra_figures.emplace();
}

void ExtraChecks::walk(model::Element top) {
    detail::JournalChecks& journal = *state_->journal;
    model::for_each_element(top, [&](model::Element element) {
        const std::string_view name = model::localname(element);
        if (name == "Kontrahent") {
            state_->contractors.check(element, result_);
            state_->ksef->note_contractor(element);
        } else if (model::is_chart_account_name(name)) {
            detail::check_account_name(element, result_);
        } else if (name == "Dziennik") {
            journal.check(element, result_);
            state_->ksef->check(element, result_);
        }
    });
}

void ExtraChecks::finish() {
    detail::JournalChecks& journal = *state_->journal;
    journal.report_numbering_gaps(result_);

    // Reuses the entry made by header and creates one only if it is gone.
    model::ExtraCheckFigures& figures = result_.extra_figures ? *result_.extra_figures : result_.extra_figures.emplace();
    figures.sprawdzone_dzienniki = journal.entries();
    figures.sprawdzone_zapisy_Z1 = journal.postings();
    figures.identyczne_rekordy_kontrahentow = state_->contractors.repeated_records();
    figures.written = true;
}

void check_extra_xml(model::Element root, model::FileResult& result, NipTest valid_nip) {
    ExtraChecks checks(result, valid_nip);
    checks.header(root);
    checks.walk(root);
    checks.finish();
}

}  // namespace veltrona::extra_checks
