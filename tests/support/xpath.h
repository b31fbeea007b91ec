#pragma once
// XPath 1.0 evaluation on a parsed document with an explicit map of namespace prefixes.

#include <libxml/tree.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrona::testing {

// (prefix, namespace URI) pairs visible to the expression.
using NamespaceBindings = std::vector<std::pair<std::string, std::string>>;

// Evaluates `expression` with the document node as context node. Returns the
// resulting nodes in document order, or std::nullopt when evaluation fails
// (malformed expression, undeclared prefix) or the result is not a node set.
// Namespace nodes are left out: libxml2 hands out copies that die with the result.
// Errors are swallowed; nothing is printed.
std::optional<std::vector<xmlNode*>> evaluate_xpath(xmlDoc* document, std::string_view expression,
                                                    const NamespaceBindings& namespaces);

}  // namespace veltrona::testing
