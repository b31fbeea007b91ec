#pragma once
// Findings of the schema validator's log.

#include "model/result.h"
#include "platform/xml.h"

namespace veltrona::core {

// The finding of one entry about `element` (null when the element is not known): the
// Polish message, the account it belongs to, the field's readable path and its value.
void add_schema_finding(const platform::XmlError& entry, const xmlNode* element, model::FileResult& result);

// The finding for a validator that failed inside, with the entries it left.
void add_schema_failure(const std::vector<std::string>& messages, model::FileResult& result);

// The finding for an invalid document whose validator left no entry.
void add_schema_finding_without_entry(model::FileResult& result);

}  // namespace veltrona::core
