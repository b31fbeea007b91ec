#pragma once
// Turns one entry of the schema validator's log into what a bookkeeper can act on.

#include "platform/xml.h"

#include <libxml/tree.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrona::core {

// The local name of the first "Element '…':" in the message; empty when there is none.
std::string field_from_message(std::string_view message);

std::string xsd_field(const platform::XmlError& entry, const xmlNode* element);
std::string xsd_readable_path(const platform::XmlError& entry, const xmlNode* element);
std::optional<std::string> xsd_invalid_value(const platform::XmlError& entry, const xmlNode* element);
std::string xsd_display_value(std::string_view value, std::size_t maximum = 130);
std::vector<std::string> expected_fields(std::string_view message);
std::pair<std::string, std::string> xsd_account_identity(const xmlNode* element);
std::string xsd_account_context(const xmlNode* element);

// The Polish message about `element` (null when the element is not known).
std::string friendly_xsd_error(const platform::XmlError& entry, const xmlNode* element);

}  // namespace veltrona::core
