#pragma once
// A validator run by the tables generated from the official schema set: judges a document from
// its parse events, as libxml2's XSD validator would judge it with the same schema, and much
// faster. It gives no messages: a rejected document goes to libxml2 for those.

#include "core/compiled_schema_tables.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrona::core {

class CompiledValidator {
public:
    struct Attribute {
        std::string_view namespace_uri;  // empty when unqualified
        std::string_view local_name;
        std::string_view value;
    };
    struct NamespaceDeclaration {
        std::string_view prefix;  // empty for the default namespace
        std::string_view uri;
    };

    // What stands for an element's names within one document when the parser interns them
    // (libxml2's dictionary): equal keys mean equal names, different keys different names.
    // Null (as `{}` leaves them) when not known; the names are then compared as text.
    struct NameKeys {
        const void* namespace_uri;
        const void* local_name;
    };

    explicit CompiledValidator(const compiled_schema::Tables& tables = compiled_schema::official_tables);

    // The events of one document, in document order. Namespace declarations are those made on
    // the element itself; text may come in pieces.
    void start_element(std::string_view namespace_uri, std::string_view local_name,
                       std::span<const NamespaceDeclaration> declarations,
                       std::span<const Attribute> attributes, NameKeys keys = {});
    void characters(std::string_view text) {
        // Inline: most pieces are a short value to keep or the white space between elements.
        if (text_use_ == TextUse::gathered) {
            text_.append(text);
        } else if (text_use_ == TextUse::blank_only) {
            check_blank(text);
        }
    }
    void end_element();

    // True when the document was valid; the validator is then ready for the next document.
    bool finish();

    // True once the document is known to be invalid (later events are ignored).
    bool rejected() const { return rejected_; }

private:
    struct Frame {
        std::uint16_t type;
        std::uint16_t state;
        std::uint16_t element;
        std::uint32_t bindings_before;
    };

    // What becomes of the text met next: gathered as the open element's value, allowed only
    // as white space between child elements, or not looked at.
    enum class TextUse : std::uint8_t { ignored, gathered, blank_only };

    // A name met in this document by its key (the namespace by its index): the symbol it has,
    // or kNoSymbol. Open addressing; an empty slot has no key.
    struct KnownName {
        const void* local_key = nullptr;
        int namespace_index = 0;
        std::uint16_t symbol = 0;
    };
    static constexpr std::uint16_t kNoSymbol = 0xFFFF;
    static constexpr std::size_t kKnownNameSlots = 512;

    void check_blank(std::string_view text);
    void reject() {
        rejected_ = true;
        text_use_ = TextUse::ignored;
    }
    int namespace_index(std::string_view uri) const;
    int namespace_index(std::string_view uri, const void* key);
    bool has_name(std::uint16_t symbol, int namespace_index, std::string_view local_name) const;
    std::uint16_t symbol_of(int namespace_index, std::string_view local_name) const;
    std::uint16_t symbol_of(int namespace_index, std::string_view local_name, const void* key);
    void forget_keys();
    int element_named(std::string_view namespace_uri, std::string_view local_name, NameKeys keys, int ns);
    bool apply_xsi_type(std::string_view qname, std::uint16_t& type) const;
    bool attributes_valid(const compiled_schema::Type& type, std::span<const Attribute> attributes);
    bool text_valid(const compiled_schema::Element& element, const compiled_schema::Type& type);

    const compiled_schema::Tables& tables_;
    std::vector<Frame> frames_;
    std::vector<std::pair<std::string, std::string>> bindings_;  // prefix, namespace in scope
    std::string text_;
    std::string scratch_;
    std::vector<bool> seen_attributes_;
    // The keys of the names met in this document, by their names and by namespace: once a
    // name was looked up as text, its key alone decides.
    std::vector<KnownName> known_names_;
    std::size_t known_name_count_ = 0;
    std::vector<const void*> namespace_keys_;
    struct {
        const void* key = nullptr;
        int index = 0;
    } last_namespace_key_;  // the namespace key met last, checked first
    TextUse text_use_ = TextUse::ignored;
    mutable int last_namespace_ = 0;  // where the next namespace is looked up first
    bool rejected_ = false;
    bool root_done_ = false;
};

}  // namespace veltrona::core
