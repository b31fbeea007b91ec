#include "platform/node_paths.h"

#include "platform/xml.h"

#include <string_view>
#include <vector>

namespace veltrona::platform {
namespace {

// libxml2 writes a prefixed name through a 100-byte buffer and leaves room for 120 bytes a
// step; longer steps are cut or spill in ways not worth imitating.
constexpr std::size_t MAX_STEP_NAME = 90;

std::string_view text_of(const xmlChar* text) {
    return text == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(text));
}

// An element in the default namespace cannot be named in a path: libxml2 writes "*" and
// counts it among all element siblings.
bool is_generic(const xmlNode* element) { return element->ns != nullptr && element->ns->prefix == nullptr; }

// The siblings libxml2 counts a named element with: same name, and the same namespace
// object or the same prefix.
std::string sibling_key(const xmlNode* element) {
    std::string key(text_of(element->name));
    key += '\0';
    if (element->ns == nullptr) {
        key += "\x01";
    } else {
        key += text_of(element->ns->prefix);
    }
    return key;
}

std::string step_name(const xmlNode* element) {
    if (element->ns == nullptr) return std::string(text_of(element->name));
    if (element->ns->prefix == nullptr) return "*";
    return std::string(text_of(element->ns->prefix)) + ":" + std::string(text_of(element->name));
}

}  // namespace

const NodePaths::Indices& NodePaths::indices_of_children(const xmlNode* parent) {
    auto [at, inserted] = parents_.try_emplace(parent);
    if (!inserted) return at->second;
    std::vector<const xmlNode*> elements;
    std::unordered_map<std::string, int> counts;
    for (const xmlNode* child = parent->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        elements.push_back(child);
        if (!is_generic(child)) ++counts[sibling_key(child)];
    }
    Indices& indices = at->second;
    std::unordered_map<std::string, int> seen;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const xmlNode* element = elements[i];
        if (is_generic(element)) {
            indices[element] = elements.size() > 1 ? static_cast<int>(i) + 1 : 0;
        } else {
            const std::string key = sibling_key(element);
            const int position = ++seen[key];
            indices[element] = counts[key] > 1 ? position : 0;
        }
    }
    return indices;
}

std::string NodePaths::of(const xmlNode* node) {
    if (node == nullptr || node->type != XML_ELEMENT_NODE) return node_path(node);
    std::vector<std::string> steps;
    const xmlNode* element = node;
    for (; element != nullptr && element->type == XML_ELEMENT_NODE; element = element->parent) {
        std::string name = step_name(element);
        if (name.size() > MAX_STEP_NAME || element->parent == nullptr) return node_path(node);
        const int index = indices_of_children(element->parent).at(element);
        if (index > 0) name += "[" + std::to_string(index) + "]";
        steps.push_back(std::move(name));
    }
    if (element == nullptr || element->type != XML_DOCUMENT_NODE) return node_path(node);
    std::string path;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) path += "/" + *it;
    return path;
}

}  // namespace veltrona::platform
