#pragma once
// Element access by local name, whatever the namespace or prefix, over the checks' compact
// records (platform/xml_record.h) and over libxml2 trees.

#include "platform/text.h"
#include "platform/xml_record.h"

#include <libxml/tree.h>

#include <string>
#include <string_view>

namespace veltrona::model {

// True for the names of the chart of accounts' records, ZOiS1 to ZOiS8 (not their
// container ZOiS).
constexpr bool is_chart_account_name(std::string_view name) {
    return name.size() == 5 && name.starts_with("ZOiS") && name[4] >= '1' && name[4] <= '8';
}

// Local part of an element's name; empty for nodes that are not elements.
std::string_view localname(const xmlNode* node);

// Namespace URI of an element; empty when it has none or is not an element.
std::string_view namespace_uri(const xmlNode* node);

// Whether an element's local name is `name`, compared without measuring the name first.
inline bool name_is(const xmlNode* node, std::string_view name) {
    if (node == nullptr || node->type != XML_ELEMENT_NODE || node->name == nullptr) return false;
    const auto* own = reinterpret_cast<const char*>(node->name);
    // A shorter own name ends in a NUL, which differs from every character of `name`.
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (own[i] != name[i]) return false;
    }
    return own[name.size()] == '\0';
}

// First direct child element with the given local name, or null (also for a null parent).
const xmlNode* child_element(const xmlNode* parent, std::string_view name);

// The element's own text before its first child element (text and CDATA), untrimmed.
std::string own_text(const xmlNode* element);

// Trimmed own text of the first child `name`; empty when there is no parent, child or text.
std::string child_text(const xmlNode* parent, std::string_view name);
// Trimmed own text of an element; empty for null.
std::string trimmed_text(const xmlNode* element);

// Next element after `node` in document order (depth first, parents before children)
// within the subtree of `top`; null at the end. Iterative, so depth costs no stack.
const xmlNode* next_element(const xmlNode* node, const xmlNode* top);

// Calls visit(element) for `top` and every element below it, in document order.
template <class Visit>
void for_each_element(const xmlNode* top, Visit&& visit) {
    for (const xmlNode* node = top; node != nullptr; node = next_element(node, top)) visit(node);
}

// The records the checks read.
using Element = platform::XmlElement;

inline std::string_view localname(Element element) { return element.name(); }
inline std::string_view namespace_uri(Element element) { return element.namespace_uri(); }
inline bool name_is(Element element, std::string_view name) { return element && element.has_name(name); }
// Inline, so that a name given as a literal is compared without a call.
inline Element child_element(Element parent, std::string_view name) {
    for (Element child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.has_name(name)) return child;
    }
    return nullptr;
}
inline std::string own_text(Element element) { return std::string(element.own_text()); }
std::string child_text(Element parent, std::string_view name);
std::string trimmed_text(Element element);
// The same texts as views into the record, valid while it keeps the element.
inline std::string_view trimmed_view(Element element) { return platform::trim(element.own_text()); }
inline std::string_view child_view(Element parent, std::string_view name) {
    return trimmed_view(child_element(parent, name));
}
Element next_element(Element element, Element top);

template <class Visit>
void for_each_element(Element top, Visit&& visit) {
    for (Element element = top; element; element = next_element(element, top)) visit(element);
}

}  // namespace veltrona::model
