#pragma once
// A compact tree of XML elements, as the checks read them: for each element its local name,
// namespace, line, attributes and own text (the text before its first child element or
// other markup), linked by indices. The streamed reading fills one such tree straight from
// the parser's events and reuses it from record to record, so that a record costs no
// allocation per element once the buffers have grown; a libxml2 tree converts to the same
// form.

#include <libxml/tree.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace veltrona::platform {

class XmlRecord;

// One element of an XmlRecord, or none (a null handle). A handle stays valid while its
// record keeps the element, whatever the record appends.
class XmlElement {
public:
    XmlElement() = default;
    XmlElement(std::nullptr_t) {}  // NOLINT: a null handle reads as a null pointer did

    explicit operator bool() const { return record_ != nullptr; }
    bool operator==(const XmlElement&) const = default;
    bool operator==(std::nullptr_t) const { return record_ == nullptr; }

    // Local part of the name; empty for a null handle.
    inline std::string_view name() const;
    // Whether name() is `name`, compared in place: local names are short.
    inline bool has_name(std::string_view name) const;
    // Namespace URI; empty without one.
    inline std::string_view namespace_uri() const;
    // The text before the first child element, comment, instruction or entity reference
    // (texts and CDATA sections), untrimmed.
    inline std::string_view own_text() const;
    // Line of the start tag; 0 when unknown.
    inline long line() const;
    // The value of an attribute without namespace, as the tree holds it; none when absent.
    std::optional<std::string_view> attribute(std::string_view name) const;

    inline XmlElement parent() const;
    inline XmlElement first_child() const;
    inline XmlElement next_sibling() const;
    bool belongs_to(const XmlRecord& record) const { return record_ == &record; }
    std::uint32_t index() const { return index_; }
    // Whether this is its record's top element.
    bool is_top() const { return record_ != nullptr && index_ == 0; }

private:
    friend class XmlRecord;
    XmlElement(const XmlRecord* record, std::uint32_t index) : record_(record), index_(index) {}

    const XmlRecord* record_ = nullptr;
    std::uint32_t index_ = 0;
};

class XmlRecord {
public:
    static constexpr std::uint32_t NONE = 0xffffffffu;

    XmlRecord() = default;
    // Handles point at their record: a copy would leave them pointing at the original.
    XmlRecord(const XmlRecord&) = delete;
    XmlRecord& operator=(const XmlRecord&) = delete;

    // The first element (the record's top), or null when empty.
    XmlElement top() const { return elements_.empty() ? XmlElement() : XmlElement(this, 0); }
    XmlElement element(std::uint32_t index) const { return XmlElement(this, index); }
    std::uint32_t size() const { return static_cast<std::uint32_t>(elements_.size()); }
    // The element events go to; NONE when all are closed.
    std::uint32_t open_index() const { return open_; }

    // Building from parse events, in document order: an element opens as the last child of
    // the open one (the top when none is open).
    std::uint32_t open(std::string_view local_name, std::string_view uri, long line);
    // The same from the parser's own copies, which it keeps once per text for as long as this
    // record lives (libxml2's dictionary; the namespace null for none): a name or namespace
    // met before is found by its address, without measuring or comparing it.
    std::uint32_t open_interned(const char* local_name, const char* uri, long line);
    // An attribute of the element just opened.
    void add_attribute(std::string_view local_name, bool has_namespace, std::string_view value);
    // A run of text or CDATA in the open element; it counts as own text until the element's
    // first child or other markup.
    void text(std::string_view text) {
        if (text_open_ && open_ != NONE) append_own_text(text);
    }
    // A comment, instruction or entity reference in the open element.
    void markup();
    void close();
    // Events go to the element at `index` again (after copies into an empty record).
    void resume(std::uint32_t index) {
        open_ = index;
        text_open_ = false;
    }
    // Drops the element at `index` with everything after it (their strings too), and
    // reopens its parent.
    void truncate(std::uint32_t index);
    void clear();

    // A copy of `source` and its subtree (only itself when `shallow`), the last child of
    // `parent` (or the top when this record is empty).
    XmlElement append_copy(XmlElement parent, XmlElement source, bool shallow = false);
    // A copy of a libxml2 element and its element subtree, the same way; with `shallow`
    // only the element itself (name, namespace, attributes, line).
    XmlElement append_tree(XmlElement parent, const xmlNode* source, bool shallow = false);

private:
    friend class XmlElement;
    struct Span {
        std::uint32_t begin = 0;
        std::uint32_t size = 0;
    };
    struct Element {
        std::uint32_t name = 0;  // in names_
        std::uint32_t namespace_index = NONE;
        Span text;
        long line = 0;
        std::uint32_t parent = NONE;
        std::uint32_t first_child = NONE;
        std::uint32_t last_child = NONE;
        std::uint32_t next_sibling = NONE;
        std::uint32_t first_attribute = 0;
        std::uint32_t attribute_count = 0;
        std::uint32_t chars_mark = 0;  // the size of chars_ when the element opened
    };
    struct Attribute {
        Span name;
        Span value;
        bool has_namespace = false;
    };

    Span keep(std::string_view text);
    std::string_view view(Span span) const { return {chars_.data() + span.begin, span.size}; }
    std::uint32_t namespace_index(std::string_view uri);
    // The index of a local name in names_; by the parser's interned copy through a cache.
    std::uint32_t name_index(std::string_view name);
    std::uint32_t interned_name_index(const char* name);
    std::uint32_t open_element(std::uint32_t name, std::uint32_t namespace_number, long line);
    void append_own_text(std::string_view text);
    // The index here of name number `name` of another record.
    std::uint32_t copied_name_index(const XmlRecord& from, std::uint32_t name);
    std::uint32_t link(std::uint32_t parent, std::uint32_t name, std::uint32_t namespace_index, long line);

    struct NameCacheEntry {
        const void* pointer = nullptr;
        std::uint32_t name = 0;
    };

    std::vector<Element> elements_;
    std::vector<Attribute> attributes_;
    std::vector<std::string> namespaces_;  // the few URIs of a document, each once
    std::uint32_t last_namespace_ = NONE;
    NameCacheEntry last_interned_namespace_{nullptr, NONE};  // the parser's copy of one namespace, its number
    std::vector<std::string> names_;       // the few dozen local names of a document, each once
    std::unordered_map<std::string, std::uint32_t> name_indices_;
    std::array<NameCacheEntry, 256> name_cache_{};
    std::vector<std::uint32_t> name_translation_;  // per name number of the last records copied from
    std::string chars_;                    // names, texts and attribute values
    std::uint32_t open_ = NONE;            // the element events go to
    bool text_open_ = false;               // the open element's own text still grows
};

std::string_view XmlElement::name() const {
    return record_ != nullptr ? std::string_view(record_->names_[record_->elements_[index_].name]) : std::string_view();
}

bool XmlElement::has_name(std::string_view name) const {
    if (record_ == nullptr) return name.empty();
    const std::string& own = record_->names_[record_->elements_[index_].name];
    if (own.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (own[i] != name[i]) return false;
    }
    return true;
}

std::string_view XmlElement::namespace_uri() const {
    if (record_ == nullptr) return {};
    const std::uint32_t index = record_->elements_[index_].namespace_index;
    return index == XmlRecord::NONE ? std::string_view() : std::string_view(record_->namespaces_[index]);
}

std::string_view XmlElement::own_text() const {
    return record_ != nullptr ? record_->view(record_->elements_[index_].text) : std::string_view();
}

long XmlElement::line() const { return record_ != nullptr ? record_->elements_[index_].line : 0; }

XmlElement XmlElement::parent() const {
    if (record_ == nullptr) return {};
    const std::uint32_t parent = record_->elements_[index_].parent;
    return parent == XmlRecord::NONE ? XmlElement() : XmlElement(record_, parent);
}

XmlElement XmlElement::first_child() const {
    if (record_ == nullptr) return {};
    const std::uint32_t child = record_->elements_[index_].first_child;
    return child == XmlRecord::NONE ? XmlElement() : XmlElement(record_, child);
}

XmlElement XmlElement::next_sibling() const {
    if (record_ == nullptr) return {};
    const std::uint32_t sibling = record_->elements_[index_].next_sibling;
    return sibling == XmlRecord::NONE ? XmlElement() : XmlElement(record_, sibling);
}

// A libxml2 element with its element subtree in compact form, for readers of whole trees.
class XmlTreeCopy {
public:
    explicit XmlTreeCopy(const xmlNode* top) : record_(std::make_unique<XmlRecord>()) { record_->append_tree({}, top); }
    XmlElement top() const { return record_->top(); }

private:
    std::unique_ptr<XmlRecord> record_;
};

}  // namespace veltrona::platform
