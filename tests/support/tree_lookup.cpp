/*
 * Finds the element that a schema error refers to. The error's path is tried first, with the
 * root's prefixes and then with "tns" bound to the root's namespace. If that finds nothing, the
 * field name taken from the message and the line number must together single out one element. A
 * null result means that no element could be determined.
 */
#include "support/tree_lookup.h"

#include "core/xsd_messages.h"
#include "model/element.h"
#include "support/xpath.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace veltrona::testing {
namespace {

// Prefixes in scope at the root, without the default namespace and empty URIs.
NamespaceBindings _root_prefixes(xmlDoc* document, const xmlNode* root) {
    NamespaceBindings bindings;
    xmlNs** list = xmlGetNsList(document, root);
    if (list == nullptr) return bindings;
    for (xmlNs** ns = list; *ns != nullptr; ++ns) {
        // XPath 1.0 has no default namespace, so a declaration without a prefix could not be used
        // in a path.
        if ((*ns)->prefix == nullptr || (*ns)->href == nullptr || (*ns)->href[0] == '\0') continue;
        bindings.emplace_back(reinterpret_cast<const char*>((*ns)->prefix), reinterpret_cast<const char*>((*ns)->href));
    }
    // Frees only the array; the declarations in it belong to the document.
    xmlFree(list);
    return bindings;
}

// Takes the first element among the matches and passes over attributes or text. A path that cannot
// be evaluated counts as not found.
const xmlNode* _first_element(xmlDoc* document, const std::string& path, const NamespaceBindings& bindings) {
    auto nodes = evaluate_xpath(document, path, bindings);
    if (!nodes) return nullptr;
    for (const xmlNode* node : *nodes) {
        if (node->type == XML_ELEMENT_NODE) return node;
    }
    return nullptr;
}

// libxml2 may name the root's namespace "tns" in a path although the document never declares it.
const xmlNode* _element_by_path(xmlDoc* document, const std::string& path) {
    const xmlNode* root = xmlDocGetRootElement(document);
    if (root == nullptr) return nullptr;
    NamespaceBindings bindings = _root_prefixes(document, root);
    // The document's own bindings go first, so a "tns" it declares for another namespace is
    // respected before being replaced below.
    if (const xmlNode* found = _first_element(document, path, bindings)) return found;

    const std::string root_namespace(model::namespace_uri(root));
    if (root_namespace.empty()) return nullptr;
    auto tns = std::find_if(bindings.begin(), bindings.end(), [](const auto& b) { return b.first == "tns"; });
    // The first attempt already used this binding, so a second would give the same result.
    if (tns != bindings.end() && tns->second == root_namespace) return nullptr;
    if (tns != bindings.end()) {
        tns->second = root_namespace;
    } else {
        bindings.emplace_back("tns", root_namespace);
    }
    return _first_element(document, path, bindings);
}

// The one element named `field` on `line`; null when none or several are there.
const xmlNode* _element_by_line(xmlDoc* document, std::string_view field, long line) {
    const xmlNode* found = nullptr;
    bool ambiguous = false;
    model::for_each_element(xmlDocGetRootElement(document), [&](const xmlNode* node) {
        // After a second match the walk continues, but the remaining elements are skipped at once.
        if (ambiguous || model::localname(node) != field || platform::node_line(node) != line) return;
        if (found != nullptr) ambiguous = true;
        found = node;
    });
    return ambiguous ? nullptr : found;
}

}  // namespace

const xmlNode* xsd_element(xmlDoc* document, const platform::XmlError& entry) {
    if (document == nullptr) return nullptr;
    if (!entry.path.empty()) {
        if (const xmlNode* found = _element_by_path(document, entry.path)) return found;
    }
    const std::string field = core::field_from_message(entry.message);
    if (field.empty() || entry.line == 0) return nullptr;
    return _element_by_line(document, field, entry.line);
}

}  // namespace veltrona::testing
