#pragma once
// Finding the element of a schema validator's entry in a whole tree, for the tests: the
// streamed reading gets each entry with its element, a tree validated at once does not
// always.

#include "platform/xml.h"

#include <libxml/tree.h>

namespace veltrona::testing {

// The element the entry is about: its node path evaluated as XPath (with the root's
// prefixes, then with "tns" bound to the root's namespace), else the single element
// with the message's field name on the entry's line; null when neither finds one.
const xmlNode* xsd_element(xmlDoc* document, const platform::XmlError& entry);

}  // namespace veltrona::testing
