/*
 * Stores an XML tree in flat arrays: elements refer to one another by index, their texts are spans
 * of one character buffer, and names and namespaces are numbers into lists without duplicates. A
 * caller builds it in document order: open an element, add its attributes, append its own text,
 * close it. Opening and both ways of copying a subtree go through link, which attaches the new
 * element as the last child of its parent. The position in the tree is kept in open_, which
 * copying borrows and restores. Truncating cuts the arrays back to where an element began.
 */
#include "platform/xml_record.h"

#include "platform/xml.h"

#include <memory>

namespace veltrona::platform {

// Scans the element's own run of attributes and returns the first match. Attributes with a
// namespace are passed over even when their local name is equal, and a handle without a record has
// no attributes.
std::optional<std::string_view> XmlElement::attribute(std::string_view name) const {
    if (record_ == nullptr) return std::nullopt;
    const XmlRecord::Element& element = record_->elements_[index_];
    for (std::uint32_t i = 0; i < element.attribute_count; ++i) {
        const XmlRecord::Attribute& attribute = record_->attributes_[element.first_attribute + i];
        if (!attribute.has_namespace && record_->view(attribute.name) == name) return record_->view(attribute.value);
    }
    return std::nullopt;
}

// Returns an offset and a length rather than a view, because the buffer may move as it grows. With
// 10 characters stored, keeping "abcd" gives {10, 4}. Both are 32-bit numbers.
XmlRecord::Span XmlRecord::keep(std::string_view text) {
    Span span{static_cast<std::uint32_t>(chars_.size()), static_cast<std::uint32_t>(text.size())};
    chars_.append(text);
    return span;
}

// An empty URI and no namespace are the same here: both give NONE and are never stored.
std::uint32_t XmlRecord::namespace_index(std::string_view uri) {
    if (uri.empty()) return NONE;
    // Neighbouring elements mostly share their namespace.
    if (last_namespace_ < namespaces_.size() && namespaces_[last_namespace_] == uri) return last_namespace_;
    for (std::uint32_t i = 0; i < namespaces_.size(); ++i) {
        if (namespaces_[i] == uri) return last_namespace_ = i;
    }
    namespaces_.emplace_back(uri);
    return last_namespace_ = static_cast<std::uint32_t>(namespaces_.size() - 1);
}

namespace {

// Fibonacci hashing spreads the neighbouring addresses of a pool of names.
std::size_t _cache_slot(const void* pointer) {
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer));
    // The shift by 56 leaves the top 8 of 64 bits, so slots run from 0 to 255.
    return static_cast<std::size_t>((address * 0x9E3779B97F4A7C15ull) >> 56);
}

}  // namespace

std::uint32_t XmlRecord::name_index(std::string_view name) {
    // The number offered is the name's future position in names_. A name already present keeps its
    // old number and nothing is appended, so the map and the list stay in step.
    const auto [found, added] = name_indices_.try_emplace(std::string(name), static_cast<std::uint32_t>(names_.size()));
    if (added) names_.emplace_back(name);
    return found->second;
}

// Compares addresses, not characters, so an address must keep meaning the same text for as long as
// the cache lives. Two names that share a slot merely replace each other and are looked up by text
// again.
std::uint32_t XmlRecord::interned_name_index(const char* name) {
    NameCacheEntry& cached = name_cache_[_cache_slot(name)];
    if (cached.pointer != name) cached = {name, name_index(name)};
    return cached.name;
}

std::uint32_t XmlRecord::copied_name_index(const XmlRecord& from, std::uint32_t name) {
    // Remembered by the source's number, and checked, since the source may differ from call to call.
    if (name >= name_translation_.size()) name_translation_.resize(name + 1, NONE);
    std::uint32_t& known = name_translation_[name];
    if (known == NONE || names_[known] != from.names_[name]) known = name_index(from.names_[name]);
    return known;
}

std::uint32_t XmlRecord::link(std::uint32_t parent, std::uint32_t name, std::uint32_t namespace_index, long line) {
    const auto index = static_cast<std::uint32_t>(elements_.size());
    Element& element = elements_.emplace_back();
    element.name = name;
    // The buffer and attribute sizes before the element adds anything are its marks; truncate
    // returns to them.
    element.chars_mark = static_cast<std::uint32_t>(chars_.size());
    element.namespace_index = namespace_index;
    element.line = line;
    element.parent = parent;
    element.first_attribute = static_cast<std::uint32_t>(attributes_.size());
    if (parent != NONE) {
        Element& up = elements_[parent];
        if (up.last_child == NONE) {
            up.first_child = index;
        } else {
            elements_[up.last_child].next_sibling = index;
        }
        up.last_child = index;
    }
    return index;
}

std::uint32_t XmlRecord::open(std::string_view local_name, std::string_view uri, long line) {
    return open_element(name_index(local_name), namespace_index(uri), line);
}

std::uint32_t XmlRecord::open_interned(const char* local_name, const char* uri, long line) {
    // Its own pair of address and number: namespace_index's last answer also serves copies.
    if (uri != last_interned_namespace_.pointer) {
        last_interned_namespace_ = {uri, uri != nullptr ? namespace_index(uri) : NONE};
    }
    return open_element(interned_name_index(local_name), last_interned_namespace_.name, line);
}

std::uint32_t XmlRecord::open_element(std::uint32_t name, std::uint32_t namespace_number, long line) {
    // The first element of an empty record becomes the root, whatever open_ holds.
    open_ = link(elements_.empty() ? NONE : open_, name, namespace_number, line);
    text_open_ = true;
    return open_;
}

// Goes to the element added last, and its text into the shared buffer, so attributes must be added
// before the element's text and before another element is opened. That keeps each element's
// attributes in one unbroken run.
void XmlRecord::add_attribute(std::string_view local_name, bool has_namespace, std::string_view value) {
    attributes_.push_back({keep(local_name), keep(value), has_namespace});
    ++elements_.back().attribute_count;
}

void XmlRecord::append_own_text(std::string_view text) {
    Span& own = elements_[open_].text;
    // The own text grows at the end of the strings: nothing else is kept while it is open.
    if (own.size == 0) own.begin = static_cast<std::uint32_t>(chars_.size());
    chars_.append(text);
    own.size += static_cast<std::uint32_t>(text.size());
}

// Ends the own text of the open element; only opening another element sets the flag again, so text
// after a child does not count as own text.
void XmlRecord::markup() { text_open_ = false; }

void XmlRecord::close() {
    text_open_ = false;
    if (open_ != NONE) open_ = elements_[open_].parent;
}

// Drops the element and everything added after it. Only the parent's links are repaired, so all
// that is dropped must lie under that parent. Names and namespaces stay, as their numbers remain
// valid.
void XmlRecord::truncate(std::uint32_t index) {
    if (index >= elements_.size()) return;
    const Element& dropped = elements_[index];
    chars_.resize(dropped.chars_mark);
    attributes_.resize(dropped.first_attribute);
    // Copied out first, since the reference to the dropped element dies with the resize.
    const std::uint32_t parent = dropped.parent;
    elements_.resize(index);
    // The last of the parent's children before the dropped one is its last child again.
    if (parent != NONE) {
        Element& up = elements_[parent];
        if (up.first_child == index) {
            up.first_child = up.last_child = NONE;
        } else {
            // With children 3, 5 and 9, truncating at 9 walks from 3 to 5, ends the chain there
            // and makes 5 the last child.
            std::uint32_t last = up.first_child;
            while (elements_[last].next_sibling != NONE && elements_[last].next_sibling != index) {
                last = elements_[last].next_sibling;
            }
            elements_[last].next_sibling = NONE;
            up.last_child = last;
        }
    }
    open_ = parent;
    text_open_ = false;
}

// The lists of names and namespaces and their caches survive, so addresses given to open_interned
// must mean the same text after a clear as before it.
void XmlRecord::clear() {
    elements_.clear();
    attributes_.clear();
    chars_.clear();
    open_ = NONE;
    text_open_ = false;
}

// The source must belong to another record: references into its elements are held while this
// record's arrays grow. In an empty record the parent is ignored and the copy becomes the root.
XmlElement XmlRecord::append_copy(XmlElement parent, XmlElement source, bool shallow) {
    const std::uint32_t saved_open = open_;
    const bool saved_text_open = text_open_;
    open_ = elements_.empty() ? NONE : parent.index_;
    const XmlRecord& from = *source.record_;
    // Depth first over the source; `open_` follows it down and up. Namespace numbers of the
    // source are translated once per copy.
    std::array<std::uint32_t, 8> namespace_translation;
    namespace_translation.fill(NONE);
    auto copied_namespace = [&](std::uint32_t index) {
        if (index == NONE) return NONE;
        // Only the first 8 namespace numbers of the source are remembered; higher ones are looked
        // up by URI each time.
        if (index >= namespace_translation.size()) return namespace_index(from.namespaces_[index]);
        std::uint32_t& known = namespace_translation[index];
        if (known == NONE) known = namespace_index(from.namespaces_[index]);
        return known;
    };
    const std::uint32_t top = source.index_;
    std::uint32_t copied_top = NONE;
    std::uint32_t at = top;
    while (at != NONE) {
        const Element& element = from.elements_[at];
        const std::uint32_t copied = link(elements_.empty() ? NONE : open_, copied_name_index(from, element.name),
                                          copied_namespace(element.namespace_index), element.line);
        if (copied_top == NONE) copied_top = copied;
        for (std::uint32_t i = 0; i < element.attribute_count; ++i) {
            const Attribute& attribute = from.attributes_[element.first_attribute + i];
            attributes_.push_back({keep(from.view(attribute.name)), keep(from.view(attribute.value)), attribute.has_namespace});
            ++elements_[copied].attribute_count;
        }
        if (element.text.size > 0) elements_[copied].text = keep(from.view(element.text));
        if (shallow) break;
        if (element.first_child != NONE) {
            open_ = copied;
            at = element.first_child;
            continue;
        }
        // Up until a sibling follows, never above the source's top.
        std::uint32_t up = at;
        // Starting from the copy itself keeps open_ level with `up`. For A holding B and C, with D
        // inside B: after D both climb to B, whose sibling C is next, and the last step to A's
        // copy gives C its parent.
        open_ = copied;
        while (up != top && from.elements_[up].next_sibling == NONE) {
            up = from.elements_[up].parent;
            open_ = elements_[open_].parent;
        }
        if (up == top) break;
        at = from.elements_[up].next_sibling;
        open_ = elements_[open_].parent;
    }
    open_ = saved_open;
    text_open_ = saved_text_open;
    return XmlElement(this, copied_top);
}

// Anything but an element gives an empty handle. Unlike append_copy it reads libxml2 nodes, so
// names and namespaces are looked up by text.
XmlElement XmlRecord::append_tree(XmlElement parent, const xmlNode* source, bool shallow) {
    if (source == nullptr || source->type != XML_ELEMENT_NODE) return {};
    const std::uint32_t saved_open = open_;
    const bool saved_text_open = text_open_;
    open_ = elements_.empty() ? NONE : parent.index_;
    const xmlNode* const top = source;
    std::uint32_t copied_top = NONE;
    const xmlNode* node = source;
    while (node != nullptr) {
        const std::string_view uri =
            node->ns != nullptr && node->ns->href != nullptr ? reinterpret_cast<const char*>(node->ns->href) : "";
        const std::uint32_t copied =
            link(elements_.empty() ? NONE : open_, name_index(reinterpret_cast<const char*>(node->name)),
                 namespace_index(uri), node_line(node));
        if (copied_top == NONE) copied_top = copied;
        for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
            // libxml2 allocates the joined value, which is freed here after being copied; a null
            // result is kept as an empty value.
            std::unique_ptr<xmlChar, void (*)(void*)> value(xmlNodeListGetString(node->doc, attribute->children, 1),
                                                            xmlFree);
            attributes_.push_back({keep(reinterpret_cast<const char*>(attribute->name)),
                                   keep(value ? reinterpret_cast<const char*>(value.get()) : ""),
                                   attribute->ns != nullptr});
            ++elements_[copied].attribute_count;
        }
        // Own text: the texts and CDATA sections before any other child.
        const std::uint32_t text_begin = static_cast<std::uint32_t>(chars_.size());
        for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
            if (child->type == XML_XINCLUDE_START || child->type == XML_XINCLUDE_END) continue;
            // Any other node ends the own text, a comment too: "ab", a comment and "cd" give "ab".
            if (child->type != XML_TEXT_NODE && child->type != XML_CDATA_SECTION_NODE) break;
            if (child->content != nullptr) chars_.append(reinterpret_cast<const char*>(child->content));
        }
        elements_[copied].text = {text_begin, static_cast<std::uint32_t>(chars_.size()) - text_begin};

        const xmlNode* next = nullptr;
        if (!shallow) {
            for (const xmlNode* child = node->children; child != nullptr && next == nullptr; child = child->next) {
                if (child->type == XML_ELEMENT_NODE) next = child;
            }
        }
        if (next != nullptr) {
            open_ = copied;
            node = next;
            continue;
        }
        open_ = copied;
        // Up until a sibling element follows, never above the source's top.
        for (const xmlNode* up = node; next == nullptr && up != top && !shallow; up = up->parent) {
            for (const xmlNode* sibling = up->next; sibling != nullptr && next == nullptr; sibling = sibling->next) {
                if (sibling->type == XML_ELEMENT_NODE) next = sibling;
            }
            // Runs also in the round that finds the sibling, so open_ ends at the copy of that
            // sibling's parent.
            open_ = elements_[open_].parent;
        }
        node = next;
    }
    open_ = saved_open;
    text_open_ = saved_text_open;
    return XmlElement(this, copied_top);
}

}  // namespace veltrona::platform
