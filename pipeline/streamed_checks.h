#pragma once
// The checks of one document read as a stream of records (platform/xml_stream.h): the
// root check, the schema findings, and the business, accounting and supplementary stages,
// each writing to its own buffer so that the findings come out in stage order, as over
// the whole tree.
//
// Records are handed to the stages in document order. The header records (the root's
// first Naglowek and Podmiot1) are read before any other record is walked, and the
// root's first Ctrl and RPD stay in memory for the end (copies under a copy of the root);
// every other record is dropped after its walk. A document whose parts come in an order this cannot follow (a first header
// record after the walk began, an off-balance account after the first journal entry, a
// root named like a record) is flagged out of order: from there on the reading only gathers
// the header and the off-balance accounts (pipeline/document_facts.h), and the checks of a
// second reading, given those facts, take every record as it comes.
//
// The schema entries may come on the reading's thread while the records are handled on
// another (platform/records_on_another_thread): they touch only the schema findings.

#include "model/element.h"
#include "accounting/options.h"
#include "pipeline/document_facts.h"
#include "model/result.h"
#include "model/year_figures.h"
#include "platform/xml_stream.h"

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace veltrona::pipeline {

class StreamedChecks final : public platform::XmlRecordHandler {
public:
    // With `facts` (from a reading ahead) the header is known from the start and no
    // order of the records stops the reading.
    StreamedChecks(bool with_schema, const accounting::AccountingOptions* accounting_options,
                   const DocumentFacts* facts = nullptr);
    ~StreamedChecks() override;

    void root(model::Element root) override;
    bool is_container(model::Element element) override;
    void record(model::Element record) override;
    void schema_error(platform::XmlError entry, const xmlNode* element) override;
    // Once out of order, only the facts for the second reading are gathered.
    bool wants_validation() override { return phase_ != Phase::gathering_facts; }
    // The stages' last steps.
    void end() override;

    bool out_of_order() const { return phase_ == Phase::gathering_facts; }
    // What a reading out of order gathered for the second one; null otherwise.
    std::unique_ptr<DocumentFacts> take_facts() { return std::move(gathered_); }

    // After a complete reading of a well-formed document without DTD: everything into
    // `result` in stage order.
    void finish_into(const platform::XmlStreamOutcome& outcome, model::FileResult& result);

    // Gathers the file's year figures as the records come (before the reading starts).
    void gather_year_figures();
    // After finish_into: the figures gathered, unless the gathering failed part way.
    std::optional<model::YearFigures> take_year_figures();

private:
    // Where the reading stands. awaiting_header -> walking -> ended -> finished; from
    // awaiting_header or walking a broken order leads to gathering_facts, which lasts.
    enum class Phase {
        awaiting_header,  // header records are held until the first other record or the end
        walking,          // the header was read; records go to the stages as they come
        gathering_facts,  // out of order: the stages are gone, the facts for a second reading gathered
        ended,            // the stages took their last steps
        finished,         // everything went into the result
    };
    struct Stages;
    void header_moment();
    void walk(model::Element record);
    void go_out_of_order();
    // A copy of `record` under the kept root, which the end reads.
    model::Element keep(model::Element record);

    bool with_schema_;
    const DocumentFacts* facts_;
    bool whole_root_ = false;  // second reading of a root named like a record: kept and walked at the end
    // The root (name, namespace, attributes) with copies of the records kept.
    platform::XmlRecord kept_;
    model::FileResult schema_out_;            // the reading's thread only
    std::atomic<bool> facts_only_{false};     // gathering_facts, as the reading's thread may see it
    model::Element root_ = nullptr;
    std::unique_ptr<Stages> stages_;  // from the start until the order breaks
    Phase phase_ = Phase::awaiting_header;
    std::vector<model::Element> held_;  // header records waiting for the header moment
    std::unique_ptr<DocumentFacts> gathered_;  // from the moment the order broke until taken
};

}  // namespace veltrona::pipeline
