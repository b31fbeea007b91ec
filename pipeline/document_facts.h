#pragma once
// A reading ahead for a document whose parts come in an order the checks cannot follow in
// one pass (the header after the journal, an off-balance account after the first entry):
// it keeps copies of the root's first Naglowek and Podmiot1 and the codes of the
// off-balance accounts, so that a second streamed reading can hand every record to the
// checks in document order. Memory holds the two header records and the account codes.

#include "accounting/register.h"
#include "platform/xml.h"
#include "platform/xml_stream.h"

namespace veltrona::pipeline {

class DocumentFacts final : public platform::XmlRecordHandler {
public:
    DocumentFacts();

    void root(const xmlNode* root) override;
    bool is_container(const xmlNode* element) override;
    bool record(const xmlNode* record) override;
    void schema_error(platform::XmlError, const xmlNode*) override {}
    void end(const xmlNode*) override {}

    // A copy of the root (name, namespaces, attributes) whose children are copies of its
    // first Naglowek and Podmiot1, in that order; null before the root was read.
    const xmlNode* header_root() const { return header_root_; }
    const accounting::StringSet& off_balance_accounts() const { return off_balance_.codes(); }
    // Accounts registered before the gathering began.
    void note_registered(const accounting::AccountRegister& accounts) { off_balance_.note_registered(accounts); }

private:
    platform::XmlDocument copies_;
    xmlNode* header_root_ = nullptr;
    const xmlNode* source_root_ = nullptr;
    xmlNode* naglowek_ = nullptr;
    xmlNode* podmiot_ = nullptr;
    accounting::OffBalanceCodes off_balance_;
};

}  // namespace veltrona::pipeline
