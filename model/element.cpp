/*
 * Reads names, namespaces and text from an XML tree and steps through its elements in document
 * order, once for libxml2 nodes and once for the Element wrapper. Text lookups find a child,
 * gather its leading text and trim it; a missing child and an empty one both give an empty string.
 */
#include "model/element.h"

#include "platform/text.h"

namespace veltrona::model {

// The view borrows the node's own memory, so it must not outlive the tree.
std::string_view localname(const xmlNode* node) {
    if (node == nullptr || node->type != XML_ELEMENT_NODE || node->name == nullptr) return {};
    return reinterpret_cast<const char*>(node->name);
}

std::string_view namespace_uri(const xmlNode* node) {
    if (node == nullptr || node->type != XML_ELEMENT_NODE || node->ns == nullptr || node->ns->href == nullptr)
        return {};
    return reinterpret_cast<const char*>(node->ns->href);
}

// Searches direct children only and returns the first match; later duplicates are ignored.
const xmlNode* child_element(const xmlNode* parent, std::string_view name) {
    if (parent == nullptr) return nullptr;
    for (const xmlNode* child = parent->children; child != nullptr; child = child->next) {
        if (name_is(child, name)) return child;
    }
    return nullptr;
}

std::string own_text(const xmlNode* element) {
    std::string text;
    if (element == nullptr) return text;
    for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
        if (child->type == XML_XINCLUDE_START || child->type == XML_XINCLUDE_END) continue;
        // Text ends at the first child of another kind: <a>12<b/>34</a> gives "12".
        if (child->type != XML_TEXT_NODE && child->type != XML_CDATA_SECTION_NODE) break;
        if (child->content != nullptr) text += reinterpret_cast<const char*>(child->content);
    }
    return text;
}

std::string child_text(const xmlNode* parent, std::string_view name) { return trimmed_text(child_element(parent, name)); }

std::string trimmed_text(const xmlNode* child) {
    if (child == nullptr) return {};
    // The usual case is one text node: trim it in place without an intermediate copy.
    const xmlNode* first = child->children;
    // An element after the text would end own_text too, so both paths agree; text followed by
    // CDATA needs the slower one to be joined.
    if (first != nullptr && first->type == XML_TEXT_NODE && first->content != nullptr &&
        (first->next == nullptr || first->next->type == XML_ELEMENT_NODE)) {
        return std::string(platform::trim(reinterpret_cast<const char*>(first->content)));
    }
    return std::string(platform::trim(own_text(child)));
}

// The node must not be null. With top a in <a><b><c/></b><d/></a>, c climbs to b and yields d; d
// climbs to a, which ends the walk before a's own siblings are reached.
const xmlNode* next_element(const xmlNode* node, const xmlNode* top) {
    // Descend first, then move to the next sibling, climbing until one exists.
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) return child;
    }
    while (node != nullptr && node != top) {
        for (const xmlNode* sibling = node->next; sibling != nullptr; sibling = sibling->next) {
            if (sibling->type == XML_ELEMENT_NODE) return sibling;
        }
        node = node->parent;
    }
    return nullptr;
}

std::string child_text(Element parent, std::string_view name) { return std::string(child_view(parent, name)); }

std::string trimmed_text(Element element) { return std::string(trimmed_view(element)); }

Element next_element(Element element, Element top) {
    if (Element child = element.first_child()) return child;
    for (; element && element != top; element = element.parent()) {
        if (Element sibling = element.next_sibling()) return sibling;
    }
    return nullptr;
}

}  // namespace veltrona::model
