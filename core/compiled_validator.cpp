#include "core/compiled_validator.h"

#include "core/compiled_simple_types.h"

#include <algorithm>

namespace veltrona::core {
namespace {

constexpr std::string_view kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

// Where a name's key starts its search among the known names.
std::size_t _first_slot(const void* key, std::size_t slots) {
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ULL) >> 32) % slots;
}

// libxml2 matches a child element against the names its parent's content model expects by a
// rule of its automata in which a '*' in the given name stands for the rest of the expected part.
// Names cannot hold a '*', namespaces can: a namespace that ends in its first '*' matches every
// longer expected namespace that begins with what precedes it. The root is looked up exactly.
bool matches_starred_namespace(std::string_view given, std::string_view expected) {
    // Given "urn:a*", the expected "urn:abc" shares 5 characters, the sixth given one is the final
    // '*', and the expected name goes on, so it matches. Expected "urn:a" does not: nothing is
    // left for the '*' to stand for.
    std::size_t same = 0;
    while (same < given.size() && same < expected.size() && given[same] == expected[same]) {
        ++same;
    }
    return same + 1 == given.size() && given[same] == '*' && same < expected.size();
}

}  // namespace

CompiledValidator::CompiledValidator(const compiled_schema::Tables& tables)
    : tables_(tables), known_names_(kKnownNameSlots), namespace_keys_(tables.namespaces.size()) {
    frames_.reserve(16);
    text_.reserve(1024);
    scratch_.reserve(1024);
}

int CompiledValidator::namespace_index(std::string_view uri) const {
    // The last hit is tried before the search, which pays off while neighbouring elements share a
    // namespace. A miss returns -1 and leaves the remembered index alone, so it stays a valid
    // position.
    if (tables_.namespaces[last_namespace_] == uri) {
        return last_namespace_;
    }
    for (std::size_t i = 0; i < tables_.namespaces.size(); ++i) {
        if (tables_.namespaces[i] == uri) {
            last_namespace_ = static_cast<int>(i);
            return last_namespace_;
        }
    }
    return -1;
}

int CompiledValidator::namespace_index(std::string_view uri, const void* key) {
    if (key == nullptr) {
        return namespace_index(uri);
    }
    if (key == last_namespace_key_.key) {
        return last_namespace_key_.index;
    }
    int found = -1;
    for (std::size_t i = 0; i < namespace_keys_.size() && found < 0; ++i) {
        if (namespace_keys_[i] == key) {
            found = static_cast<int>(i);
        }
    }
    if (found < 0) {
        found = namespace_index(uri);
        if (found < 0) {
            return found;
        }
        namespace_keys_[static_cast<std::size_t>(found)] = key;
    }
    last_namespace_key_ = {key, found};
    return found;
}

bool CompiledValidator::has_name(std::uint16_t symbol, int namespace_index, std::string_view local_name) const {
    const auto& name = tables_.symbols[symbol];
    return name.namespace_index == namespace_index && name.local == local_name;
}

std::uint16_t CompiledValidator::symbol_of(int namespace_index, std::string_view local_name) const {
    for (const auto& name : tables_.symbols) {
        if (name.namespace_index == namespace_index && name.local == local_name) {
            return name.symbol;
        }
    }
    return kNoSymbol;
}

// The table stays at most half full, so that a search ends soon at an empty slot; names beyond
// that (a valid document has no more names than the schema) are looked up as text each time.
std::uint16_t CompiledValidator::symbol_of(int namespace_index, std::string_view local_name, const void* key) {
    const std::size_t first = _first_slot(key, kKnownNameSlots);
    for (std::size_t probe = 0; probe < kKnownNameSlots; ++probe) {
        KnownName& known = known_names_[(first + probe) % kKnownNameSlots];
        if (known.local_key == key && known.namespace_index == namespace_index) {
            return known.symbol;
        }
        if (known.local_key == nullptr) {
            const std::uint16_t symbol = symbol_of(namespace_index, local_name);
            if (known_name_count_ < kKnownNameSlots / 2) {
                known = KnownName{key, namespace_index, symbol};
                ++known_name_count_;
            }
            return symbol;
        }
    }
    return symbol_of(namespace_index, local_name);
}

// Keys hold for one document only: the next one may be parsed with another dictionary.
void CompiledValidator::forget_keys() {
    if (known_name_count_ > 0) {
        std::fill(known_names_.begin(), known_names_.end(), KnownName{});
        known_name_count_ = 0;
    }
    std::fill(namespace_keys_.begin(), namespace_keys_.end(), nullptr);
    last_namespace_key_ = {};
}

// xsi:type names, as a QName of the namespaces in scope, the declared type or a named type derived
// from it; the element is then judged by the named type.
bool CompiledValidator::apply_xsi_type(std::string_view qname, std::uint16_t& type) const {
    // "p:T" splits into "p" and "T", and "T" has an empty prefix. ":T", "p:" and "a:b:c" are
    // refused.
    const auto colon = qname.find(':');
    const std::string_view prefix = colon == std::string_view::npos ? std::string_view{} : qname.substr(0, colon);
    const std::string_view local = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
    if (local.empty() || local.find(':') != std::string_view::npos || (colon != std::string_view::npos && prefix.empty())) {
        return false;
    }
    std::string_view uri;
    bool bound = prefix.empty();  // without a prefix, the default namespace or none
    if (prefix == "xml") {
        uri = kXmlNamespace;
        bound = true;
    }
    // Searched from the newest binding back, so an inner declaration hides an outer one for the
    // same prefix. The element's own declarations are already in the list. The prefix "xml" is
    // fixed and skips the search.
    for (auto binding = bindings_.rbegin(); binding != bindings_.rend() && prefix != "xml"; ++binding) {
        if (binding->first == prefix) {
            uri = binding->second;
            bound = true;
            break;
        }
    }
    if (!bound) {
        return false;
    }
    const int ns = namespace_index(uri);
    // An empty uri means an unprefixed name with no default namespace in force, which cannot name
    // a type here.
    if (ns < 0 || uri.empty()) {
        return false;
    }
    for (const auto& named : tables_.named_types) {
        if (named.namespace_index != ns || named.local != local) {
            continue;
        }
        // Climbs from the named type through its bases. The declared type itself is met at the
        // first step, a derived one further up; reaching kNoBase means the two are unrelated. The
        // caller's type changes only on success.
        for (std::uint16_t at = named.type; at != compiled_schema::kNoBase; at = tables_.types[at].base) {
            if (at == type) {
                type = named.type;
                return true;
            }
        }
        return false;
    }
    return false;
}

bool CompiledValidator::attributes_valid(const compiled_schema::Type& type, std::span<const Attribute> attributes) {
    const auto declared = tables_.attributes.subspan(type.first_attribute, type.attribute_count);
    if (attributes.empty()) {
        return std::none_of(declared.begin(), declared.end(), [](const compiled_schema::Attribute& a) { return a.required; });
    }
    seen_attributes_.assign(declared.size(), false);
    for (const Attribute& attribute : attributes) {
        if (attribute.namespace_uri == kXsiNamespace) {
            // xsi:type was applied already; no element of the set is nillable; location hints
            // are not read but accepted whatever they say.
            if (attribute.local_name == "type" || attribute.local_name == "schemaLocation" ||
                attribute.local_name == "noNamespaceSchemaLocation") {
                continue;
            }
            return false;
        }
        if (!attribute.namespace_uri.empty()) {
            return false;
        }
        const auto found = std::find_if(declared.begin(), declared.end(),
                                        [&](const compiled_schema::Attribute& a) { return a.name == attribute.local_name; });
        if (found == declared.end()) {
            return false;
        }
        seen_attributes_[found - declared.begin()] = true;
        if (!compiled_schema::value_valid(tables_, found->simple_type, attribute.value, scratch_)) {
            return false;
        }
        if (found->has_fixed) {
            const auto rule = tables_.simple_types[found->simple_type].whitespace;
            std::string fixed_scratch;
            if (compiled_schema::normalized(rule, attribute.value, scratch_) !=
                compiled_schema::normalized(rule, found->fixed, fixed_scratch)) {
                return false;
            }
        }
    }
    for (std::size_t i = 0; i < declared.size(); ++i) {
        if (declared[i].required && !seen_attributes_[i]) {
            return false;
        }
    }
    return true;
}

// The element a start names, or -1: the root, a child in a namespace ending in '*', or a name
// without keys. The common case, a child named by keys, is start_element's own.
int CompiledValidator::element_named(std::string_view namespace_uri, std::string_view local_name, NameKeys keys,
                                     int ns) {
    const bool starred = ns < 0 && namespace_uri.find('*') != std::string_view::npos;
    if ((ns < 0 && (!starred || frames_.empty())) || root_done_) {
        return -1;
    }
    int element = -1;
    if (frames_.empty()) {
        const std::uint16_t symbol =
            keys.local_name != nullptr ? symbol_of(ns, local_name, keys.local_name) : symbol_of(ns, local_name);
        for (const auto root : tables_.roots) {
            if (tables_.elements[root].symbol == symbol) {
                element = root;
            }
        }
        return element;
    }
    if (text_use_ == TextUse::gathered) {
        return -1;
    }
    Frame& parent = frames_.back();
    const auto& state = tables_.states[parent.state];
    for (const auto& transition : tables_.transitions.subspan(state.first_transition, state.transition_count)) {
        const auto& name = tables_.symbols[transition.symbol];
        if (starred ? name.local == local_name &&
                          matches_starred_namespace(namespace_uri, tables_.namespaces[name.namespace_index])
                    : has_name(transition.symbol, ns, local_name)) {
            parent.state = transition.next_state;
            return transition.element;
        }
    }
    return -1;
}

void CompiledValidator::start_element(std::string_view namespace_uri, std::string_view local_name,
                                      std::span<const NamespaceDeclaration> declarations,
                                      std::span<const Attribute> attributes, NameKeys keys) {
    if (rejected_) {
        return;
    }
    if (frames_.empty()) {
        forget_keys();
    }
    const auto bindings_before = static_cast<std::uint32_t>(bindings_.size());
    for (const auto& declaration : declarations) {
        bindings_.emplace_back(std::string(declaration.prefix), std::string(declaration.uri));
    }
    const int ns = namespace_index(namespace_uri, keys.namespace_uri);
    int element = -1;
    if (ns >= 0 && !frames_.empty() && keys.local_name != nullptr) {
        // A child named by keys: its symbol is known at once and the transitions of the
        // parent's state compare numbers. The open element's text is gathered when its type
        // is text only: no child then.
        if (text_use_ == TextUse::gathered) {
            return reject();
        }
        const std::uint16_t symbol = symbol_of(ns, local_name, keys.local_name);
        Frame& parent = frames_.back();
        const auto& state = tables_.states[parent.state];
        for (const auto& transition : tables_.transitions.subspan(state.first_transition, state.transition_count)) {
            if (transition.symbol == symbol) {
                element = transition.element;
                parent.state = transition.next_state;
                break;
            }
        }
    } else {
        element = element_named(namespace_uri, local_name, keys, ns);
    }
    if (element < 0) {
        return reject();
    }
    std::uint16_t type = tables_.elements[element].type;
    for (const Attribute& attribute : attributes) {
        if (attribute.namespace_uri == kXsiNamespace && attribute.local_name == "type" &&
            !apply_xsi_type(attribute.value, type)) {
            return reject();
        }
    }
    const auto& judged_type = tables_.types[type];
    if ((!attributes.empty() || judged_type.attribute_count > 0) && !attributes_valid(judged_type, attributes)) {
        return reject();
    }
    frames_.push_back(Frame{type, judged_type.start_state, static_cast<std::uint16_t>(element), bindings_before});
    text_.clear();
    text_use_ = judged_type.text_only ? TextUse::gathered : TextUse::blank_only;
}

// Between child elements only white space may stand.
void CompiledValidator::check_blank(std::string_view text) {
    if (!compiled_schema::blank(text)) {
        reject();
    }
}

bool CompiledValidator::text_valid(const compiled_schema::Element& element, const compiled_schema::Type& type) {
    std::string_view value = text_;
    // An empty element takes the declared default or fixed value; white space is not empty.
    if (value.empty() && element.constraint != compiled_schema::ValueConstraint::none) {
        value = element.value;
    }
    if (!compiled_schema::value_valid(tables_, type.simple_type, value, scratch_)) {
        return false;
    }
    // A default only fills in for empty content, while a fixed value must also equal what was
    // written, compared after the type's white-space rule.
    if (element.constraint != compiled_schema::ValueConstraint::fixed) {
        return true;
    }
    const auto rule = tables_.simple_types[type.simple_type].whitespace;
    std::string fixed_scratch;
    return compiled_schema::normalized(rule, value, scratch_) == compiled_schema::normalized(rule, element.value, fixed_scratch);
}

void CompiledValidator::end_element() {
    if (rejected_) {
        return;
    }
    if (frames_.empty()) {
        return reject();
    }
    const Frame frame = frames_.back();
    const bool valid = text_use_ == TextUse::gathered
                           ? text_valid(tables_.elements[frame.element], tables_.types[frame.type])
                           : tables_.states[frame.state].accepting;
    if (!valid) {
        return reject();
    }
    frames_.pop_back();
    if (bindings_.size() != frame.bindings_before) {
        bindings_.resize(frame.bindings_before);
    }
    text_.clear();
    root_done_ = frames_.empty();
    // An element with children has element-only content.
    text_use_ = root_done_ ? TextUse::ignored : TextUse::blank_only;
}

bool CompiledValidator::finish() {
    const bool valid = !rejected_ && root_done_ && frames_.empty();
    frames_.clear();
    bindings_.clear();
    text_.clear();
    rejected_ = false;
    root_done_ = false;
    text_use_ = TextUse::ignored;
    return valid;
}

}  // namespace veltrona::core
