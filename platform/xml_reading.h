#pragma once
// What reading a whole tree and reading a stream share: the parser options, the form of
// libxml2's log entries and the rule for a well-formed document.

#include "platform/xml.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

namespace veltrona::platform {

// Entity substitution, DTD loading, network access and recovery off; libxml2's default
// size limits kept; lines beyond 65535 kept. CDATA sections are read as the text they
// are, joined with the text around them: a million small sections would otherwise be a
// million nodes, and a million separate pieces for the validator.
inline constexpr int XML_READ_OPTIONS = XML_PARSE_NONET | XML_PARSE_BIG_LINES | XML_PARSE_NOCDATA;

// One entry of libxml2's log; for an element, its exact line and node path.
XmlError to_xml_error(const xmlError& error);

// True when the parser's entry makes the document unusable. Namespace errors leave
// libxml2's well-formed flag set but count here; references to undeclared entities do
// not, because entities are not expanded.
bool breaks_document(const XmlError& error);

}  // namespace veltrona::platform
