#pragma once
// Heuristic checks that need nothing but the one XML file.

#include "model/result.h"

#include "model/element.h"

#include <memory>
#include <string_view>

namespace veltrona::extra_checks {

using NipTest = bool (*)(std::string_view);

// Adds findings and the counters of result.extra_figures.
void check_extra_xml(model::Element root, model::FileResult& result, NipTest valid_nip);

// The same checks fed part by part: the header, every element in document order (a whole
// subtree at a time), then the end.
class ExtraChecks {
public:
    ExtraChecks(model::FileResult& result, NipTest valid_nip);
    ~ExtraChecks();
    ExtraChecks(const ExtraChecks&) = delete;
    ExtraChecks& operator=(const ExtraChecks&) = delete;

    // The subject's identifiers and the creation date, from the root's first Podmiot1 and
    // Naglowek; creates the statistics entry, empty.
    void header(model::Element root);
    // `top` and every element below it.
    void walk(model::Element top);
    // Numbering gaps and the statistics.
    void finish();

private:
    struct State;
    model::FileResult& result_;
    NipTest valid_nip_;
    std::unique_ptr<State> state_;
};

}  // namespace veltrona::extra_checks
