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

// The element the entry is about: its node path evaluated as XPath (with the root's
// prefixes, then with "tns" bound to the root's namespace), else the single element
// with the message's field name on the entry's line; null when neither finds one.
const xmlNode* _xsd_element(xmlDoc* document, const platform::XmlError& entry);

std::string _xsd_field(const platform::XmlError& entry, const xmlNode* element);
std::string _xsd_readable_path(const platform::XmlError& entry, const xmlNode* element);
std::optional<std::string> _xsd_invalid_value(const platform::XmlError& entry, const xmlNode* element);
std::string _xsd_display_value(std::string_view value, std::size_t maximum = 130);
std::vector<std::string> _expected_fields(std::string_view message);
std::pair<std::string, std::string> _xsd_account_identity(const xmlNode* element);
std::string _xsd_account_context(const xmlNode* element);

// The Polish message. With no element given (std::nullopt) it is located here.
std::string friendly_xsd_error(const platform::XmlError& entry, xmlDoc* document,
                               std::optional<const xmlNode*> element = std::nullopt);

}  // namespace veltrona::core
