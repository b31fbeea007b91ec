#pragma once
// A reading ahead for a document whose parts come in an order the checks cannot follow in
// one pass (the header after the journal, an off-balance account after the first entry):
// it keeps copies of the root's first Naglowek and Podmiot1 and the codes of the
// off-balance accounts, so that a second streamed reading can hand every record to the
// checks in document order. Memory holds the two header records and the account codes.

#include "accounting/register.h"
#include "model/element.h"
#include "platform/xml_record.h"
#include "platform/xml_stream.h"

namespace veltrona::pipeline {

class DocumentFacts final : public platform::XmlRecordHandler {
public:
    void root(model::Element root) override;
    bool is_container(model::Element element) override;
    void record(model::Element record) override;
    void schema_error(platform::XmlError, const xmlNode*) override {}
    void end() override {}

    // A copy of the root (name, namespace, attributes) whose children are copies of its
    // first Naglowek and Podmiot1, in that order; null before the root was read.
    model::Element header_root() const { return copies_.top(); }
    const accounting::StringSet& off_balance_accounts() const { return off_balance_.codes(); }
    // Accounts registered before the gathering began.
    void note_registered(const accounting::AccountRegister& accounts) { off_balance_.note_registered(accounts); }

private:
    platform::XmlRecord copies_;
    bool naglowek_ = false;
    bool podmiot_ = false;
    accounting::OffBalanceCodes off_balance_;
};

}  // namespace veltrona::pipeline
