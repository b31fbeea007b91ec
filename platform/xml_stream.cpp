#include "platform/xml_stream.h"

#include "platform/utf8_path.h"
#include "platform/xml_input.h"
#include "platform/xml_reading.h"

#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <unordered_map>
#include <utility>

namespace veltrona::platform {
namespace {

// Marks the place of a record's index that depends on siblings not read yet.
constexpr char PLACEHOLDER = '\x1e';

// Element children of the root or of a container, counted as libxml2's node path counts
// them: by name and prefix, or all of them for elements in a default namespace.
class SiblingCount {
public:
    // The index libxml2 would give `element` among the siblings before it, counting it in;
    // 0 with a placeholder id when that depends on whether a later sibling matches.
    struct Position {
        long before = 0;
        int placeholder = -1;
    };

    // By local name alone, whatever the namespace, when `by_local_name`.
    explicit SiblingCount(bool by_local_name = false) : by_local_name_(by_local_name) {}

    Position enter(const xmlNode* element, std::vector<bool>& later_sibling) {
        const std::optional<std::string> key =
            by_local_name_ ? std::optional<std::string>(reinterpret_cast<const char*>(element->name)) : _key(element);
        Position position;
        position.before = key ? counts_[*key] : elements_;
        ++elements_;
        if (key) ++counts_[*key];
        if (position.before == 0) {
            position.placeholder = static_cast<int>(later_sibling.size());
            later_sibling.push_back(false);
            pending_.emplace_back(position.placeholder, key);
        }
        return position;
    }

    // At the end of the parent every answer is known.
    void close(std::vector<bool>& later_sibling) {
        for (const auto& [placeholder, key] : pending_) {
            later_sibling[placeholder] = key ? counts_[*key] > 1 : elements_ > 1;
        }
        pending_.clear();
    }

private:
    // No key for an element in a default namespace: libxml2 counts every element sibling.
    static std::optional<std::string> _key(const xmlNode* element) {
        std::string name(reinterpret_cast<const char*>(element->name));
        if (element->ns == nullptr) return "\x01" + name;
        if (element->ns->prefix == nullptr) return std::nullopt;
        return std::string(reinterpret_cast<const char*>(element->ns->prefix)) + ":" + name;
    }

    bool by_local_name_ = false;
    long elements_ = 0;
    std::unordered_map<std::string, long> counts_;
    std::vector<std::pair<int, std::optional<std::string>>> pending_;
};

// The name of an element in libxml2's node path.
std::string _path_name(const xmlNode* element) {
    if (element->ns == nullptr) return reinterpret_cast<const char*>(element->name);
    if (element->ns->prefix == nullptr) return "*";
    char name[100];
    std::snprintf(name, sizeof(name) - 1, "%s:%s", reinterpret_cast<const char*>(element->ns->prefix),
                  reinterpret_cast<const char*>(element->name));
    name[sizeof(name) - 1] = 0;
    return name;
}

bool _same_step(const xmlNode* element, const xmlNode* other) {
    if (other->type != XML_ELEMENT_NODE) return false;
    if (element->ns != nullptr && element->ns->prefix == nullptr) return true;
    if (!xmlStrEqual(element->name, other->name)) return false;
    return other->ns == element->ns ||
           (other->ns != nullptr && element->ns != nullptr && xmlStrEqual(element->ns->prefix, other->ns->prefix));
}

// libxml2's index of an element among siblings that are all in the tree.
long _index_among_siblings(const xmlNode* element) {
    long before = 0;
    for (const xmlNode* other = element->prev; other != nullptr; other = other->prev) {
        if (_same_step(element, other)) ++before;
    }
    if (before > 0) return before + 1;
    for (const xmlNode* other = element->next; other != nullptr; other = other->next) {
        if (_same_step(element, other)) return 1;
    }
    return 0;
}

class Streamer {
public:
    Streamer(xmlParserCtxt* context, XmlRecordHandler& handler) : context_(context), handler_(handler) {}

    XmlStreamOutcome& outcome() { return outcome_; }

    void start_element(const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri, int nb_namespaces,
                       const xmlChar** namespaces, int nb_attributes, int nb_defaulted, const xmlChar** attributes) {
        flush();
        const long line = context_->input != nullptr ? context_->input->line : 0;
        xmlNode* element = nullptr;
        if (build_tree_) {
            event_ = context_->node;
            pass_text();
            xmlSAX2StartElementNs(context_, localname, prefix, uri, nb_namespaces, namespaces, nb_attributes,
                                  nb_defaulted, attributes);
            keep_element_line(context_);
            element = context_->node;
            event_ = element;
        } else {
            pass_text();
        }
        ++depth_;
        text_run_ = 0;
        open_compact(localname, uri, line, nb_attributes, attributes);
        note_opened(element);
        if (validator_ != nullptr) {
            validator_->startElementNs(validator_data_, localname, prefix, uri, nb_namespaces, namespaces,
                                       nb_attributes, nb_defaulted, attributes);
        }
        if (judge_ != nullptr) judge_->start_element(localname, uri, nb_namespaces, namespaces, nb_attributes, attributes);
    }

    // The element in the compact tree, its attribute values as the tree builder decodes them
    // (libxml2 hands `&` over as `&#38;` when entities are not substituted).
    void open_compact(const xmlChar* localname, const xmlChar* uri, long line, int nb_attributes,
                      const xmlChar** attributes) {
        if (depth_ == 1) tree_->clear();
        tree_->open_interned(reinterpret_cast<const char*>(localname), reinterpret_cast<const char*>(uri), line);
        for (int i = 0; i < nb_attributes; ++i) {
            const xmlChar** attribute = attributes + 5 * i;
            std::string_view value(reinterpret_cast<const char*>(attribute[3]),
                                   static_cast<std::size_t>(attribute[4] - attribute[3]));
            if (value.find("&#38;") != std::string_view::npos) {
                attribute_value_.clear();
                for (std::size_t at = 0; at < value.size();) {
                    const std::size_t reference = std::min(value.find("&#38;", at), value.size());
                    attribute_value_.append(value.substr(at, reference - at));
                    if (reference < value.size()) attribute_value_ += '&';
                    at = reference + 5;
                }
                value = attribute_value_;
            }
            tree_->add_attribute(reinterpret_cast<const char*>(attribute[0]), attribute[2] != nullptr, value);
        }
    }

    // A new element's place: the root, a child of it (record or container), or a record
    // in a container. `element` is libxml2's node, when its tree is built.
    void note_opened(xmlNode* element) {
        const std::uint32_t index = tree_->size() - 1;
        if (depth_ == 1) {
            root_ = element;
            handler_.root(tree_->top());
        } else if (depth_ == 2) {
            const SiblingCount::Position position = path_position(root_children_, element);
            const SiblingCount::Position local = path_position(root_children_local_, element);
            if (handler_.is_container(tree_->element(index))) {
                container_ = element;
                container_index_ = index;
                container_position_ = position;
                container_position_local_ = local;
                container_children_ = SiblingCount();
                container_children_local_ = SiblingCount(true);
            } else {
                open_record(element, index, position, local);
            }
        } else if (depth_ == 3 && container_index_ != XmlRecord::NONE) {
            const SiblingCount::Position position = path_position(container_children_, element);
            open_record(element, index, position, path_position(container_children_local_, element));
        }
    }

    // The place of an element in libxml2's node paths, which only the validator's entries
    // need: nothing without libxml2's tree.
    SiblingCount::Position path_position(SiblingCount& count, const xmlNode* element) {
        return element != nullptr ? count.enter(element, outcome_.later_sibling) : SiblingCount::Position();
    }

    void end_element(const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri) {
        flush();
        const std::uint32_t index = tree_->open_index();
        if (build_tree_) {
            event_ = context_->node;
            pass_text();
            xmlSAX2EndElementNs(context_, localname, prefix, uri);
        } else {
            pass_text();
        }
        tree_->close();
        text_run_ = 0;
        --depth_;
        if (validator_ != nullptr) validator_->endElementNs(validator_data_, localname, prefix, uri);
        if (judge_ != nullptr) judge_->end_element();
        // The validator still looks at the element after this call; it is handed over and
        // freed at the next event.
        if (index == record_index_) {
            record_done_ = true;
        } else if (index == container_index_) {
            container_children_.close(outcome_.later_sibling);
            container_children_local_.close(outcome_.later_sibling);
            container_done_ = true;
        } else if (index == 0) {
            root_children_.close(outcome_.later_sibling);
            root_children_local_.close(outcome_.later_sibling);
        }
    }

    void text_event(const xmlChar* text, int length) {
        other_event();
        note_text_run(length);
        if (build_tree_) xmlSAX2Characters(context_, text, length);
        tree_->text(std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
        this->text(text, length);
    }

    // A comment or instruction: it ends the open element's own text.
    void markup_event() {
        other_event();
        text_run_ = 0;
        tree_->markup();
    }

    // libxml2's tree builder refuses a text node beyond XML_MAX_TEXT_LENGTH with an error
    // of its own. Without that builder, a document with a run of text near that length is
    // left to the libxml2 reading, which gives the error as it always did.
    void note_text_run(int length) {
        text_run_ += static_cast<std::size_t>(length);
        if (!build_tree_ && judge_ != nullptr && text_run_ > XML_MAX_TEXT_LENGTH / 2) judge_unsure_ = true;
    }

    // Whether libxml2's tree is built beside the compact one: only its validator needs it.
    bool builds_tree() const { return build_tree_; }

    // Any other event: the element it belongs to is the one being built.
    void other_event() {
        flush();
        event_ = context_->node;
    }

    // The validator's own handlers (libxml2's streamed schema validation), or none.
    xmlSAXHandler** validator_slot() { return &validator_; }
    void** validator_data_slot() { return &validator_data_; }

    // A validator that only judges, fed with the same events instead of libxml2's. No
    // libxml2 tree is built then, only the compact one.
    void use_judge(XmlStreamJudge* judge) {
        judge_ = judge;
        build_tree_ = judge == nullptr;
    }

    // Whether the judge accepted the document; asked once, after the reading. A document it
    // cannot judge from these events alone (a parser error, an entity reference, a DTD) is
    // not accepted.
    bool judge_accepts(bool well_formed) {
        if (!judge_ended_ && judge_ != nullptr && records_given_ > 0 && !handler_.wants_validation_settled()) {
            end_validation();
        }
        if (judge_ended_) return true;
        if (judge_ == nullptr || judge_rejected_ || judge_unsure_ || outcome_.has_dtd || !well_formed) return false;
        return judge_->finish();
    }

    // Text goes to the validator in one piece per run of text: libxml2 hands it over in
    // pieces of a few hundred bytes and the validator appends each piece to what it has by
    // measuring that again, which makes a long text quadratic.
    // libxml2's validator takes an element's text in one piece; the judge gathers it itself.
    void text(const xmlChar* text, int length) {
        if (validator_ != nullptr) {
            pending_text_.append(reinterpret_cast<const char*>(text), length);
        } else if (judge_ != nullptr) {
            judge_->characters(std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
        }
    }

    void reference(const xmlChar* name) {
        text_run_ = 0;
        tree_->markup();
        if (judge_ != nullptr) judge_unsure_ = true;
        if (validator_ == nullptr) return;
        pass_text();
        validator_->reference(validator_data_, name);
    }

    // A document type declaration comes before the root. The reading stops there: such a
    // document is refused anyway, and libxml2's streamed validator mishandles the entity
    // references a DTD allows (it reads the parser's context as its own).
    void dtd_seen() {
        outcome_.has_dtd = true;
    }

    // Called at the end of every event: a stop for a declaration seen during it takes effect now, since
    // libxml2 frees its input buffer on stopping, which the event's texts point into.
    // A judge's rejection stops the reading the same way: nothing after it would change
    // the verdict.
    void after_event() {
        if (halted_) return;
        if (judge_ != nullptr && judge_->rejected()) {
            // A handler answering late may have ended the validation before this event.
            if (records_given_ > 0 && !handler_.wants_validation_settled()) {
                end_validation();
            } else {
                judge_rejected_ = true;
            }
        }
        if (outcome_.has_dtd || judge_rejected_) {
            halted_ = true;
            xmlStopParser(context_);
        }
    }

    void parser_error(const xmlError& error) {
        if (error.level >= XML_ERR_ERROR) judge_unsure_ = true;
        outcome_.errors.push_back(to_xml_error(error));
    }

    void schema_error(const xmlError& error) {
        if (error.level >= XML_ERR_ERROR) {
            schema_errors_ = true;
            if (error.code == XML_SCHEMAV_INTERNAL) schema_internal_error_ = true;
        }
        XmlError entry = to_xml_error(error);
        const xmlNode* element = event_;
        if (element == nullptr) {
            handler_.schema_error(std::move(entry), nullptr);
        } else if (_inside_record(element)) {
            queued_.emplace_back(std::move(entry), element);
        } else {
            deliver(std::move(entry), element);
        }
    }

    // After the last event.
    void finish() {
        flush();
        event_ = nullptr;
    }

    // The parser freed or hands back the tree: nothing may point into it any more.
    void forget_tree() {
        event_ = nullptr;
        root_ = container_ = record_ = nullptr;
        record_index_ = container_index_ = XmlRecord::NONE;
        record_done_ = container_done_ = false;
        queued_.clear();
    }

    int schema_outcome() const { return schema_internal_error_ ? -1 : (schema_errors_ ? 1 : 0); }

private:
    bool validating() const { return validator_ != nullptr || judge_ != nullptr; }

    void end_validation() {
        validator_ = nullptr;
        if (judge_ != nullptr) judge_ended_ = true;
        judge_ = nullptr;
        pending_text_.clear();
    }

    void pass_text() {
        if (pending_text_.empty()) return;
        if (validator_ != nullptr) {
            validator_->characters(validator_data_, reinterpret_cast<const xmlChar*>(pending_text_.data()),
                                   static_cast<int>(pending_text_.size()));
        }
        if (judge_ != nullptr) judge_->characters(pending_text_);
        pending_text_.clear();
    }

    void open_record(xmlNode* element, std::uint32_t index, SiblingCount::Position position,
                     SiblingCount::Position local) {
        record_ = element;
        record_index_ = index;
        record_position_ = position;
        record_position_local_ = local;
    }

    bool _inside_record(const xmlNode* element) const {
        if (record_ == nullptr) return false;
        for (const xmlNode* node = element; node != nullptr && node != root_; node = node->parent) {
            if (node == record_) return true;
        }
        return false;
    }

    void deliver(XmlError entry, const xmlNode* element) {
        if (long line = node_line(element); line > 0) entry.line = line;
        entry.column = 0;  // as when the validator walks a tree
        entry.path = path_of(element);
        if (!entry.path.empty()) entry.local_path = local_path_of(element);
        handler_.schema_error(std::move(entry), element);
    }

    std::string step_index(long index) const { return index > 0 ? "[" + std::to_string(index) + "]" : ""; }

    std::string position_index(const SiblingCount::Position& position) const {
        if (position.before > 0) return step_index(position.before + 1);
        return std::string(1, PLACEHOLDER) + std::to_string(position.placeholder) + PLACEHOLDER;
    }

    // libxml2's node path of an element as it would read over the whole tree.
    std::string path_of(const xmlNode* element) const {
        std::string path;
        for (const xmlNode* node = element; node != nullptr && node->type == XML_ELEMENT_NODE; node = node->parent) {
            std::string step = "/" + _path_name(node);
            if (node == root_) {
                // The root has no element siblings.
            } else if (node == record_) {
                step += position_index(record_position_);
            } else if (node == container_) {
                step += position_index(container_position_);
            } else {
                step += step_index(_index_among_siblings(node));
            }
            path.insert(0, step);
        }
        return path;
    }

    // The same path with elements named and counted by their local names (local_node_path).
    std::string local_path_of(const xmlNode* element) const {
        std::string path;
        for (const xmlNode* node = element; node != nullptr && node->type == XML_ELEMENT_NODE; node = node->parent) {
            std::string step = "/" + std::string(reinterpret_cast<const char*>(node->name));
            if (node == root_) {
                // The root has no element siblings.
            } else if (node == record_) {
                step += position_index(record_position_local_);
            } else if (node == container_) {
                step += position_index(container_position_local_);
            } else {
                step += step_index(local_index_among_siblings(node));
            }
            path.insert(0, step);
        }
        return path;
    }

    // Hands over the record or container that ended at the previous event and frees it.
    void flush() {
        if (record_done_ || container_done_) hand_over_done();
    }

    void hand_over_done() {
        if (record_done_) {
            record_done_ = false;
            for (auto& [entry, element] : queued_) deliver(std::move(entry), element);
            queued_.clear();
            xmlNode* record = record_;
            record_ = nullptr;
            const std::uint32_t index = record_index_;
            record_index_ = XmlRecord::NONE;
            handler_.record(tree_->element(index));
            ++records_given_;
            if (XmlRecord* next = handler_.next_tree(*tree_)) {
                records_taken_ = true;
                if (next != tree_) continue_in(*next);
            } else {
                tree_->truncate(index);
            }
            if (record != nullptr) {
                if (event_ == record) event_ = nullptr;
                release(record);
            }
            if (validating() && !handler_.wants_validation()) end_validation();
        }
        if (container_done_) {
            container_done_ = false;
            xmlNode* container = container_;
            container_ = nullptr;
            // Records a handler took stay with their container.
            if (!records_taken_) tree_->truncate(container_index_);
            container_index_ = XmlRecord::NONE;
            if (container != nullptr) {
                if (event_ == container) event_ = nullptr;
                release(container);
            }
        }
    }

    // Goes on in an empty tree given by the handler, with the root and the open container
    // copied into it.
    void continue_in(XmlRecord& next) {
        next.append_copy(nullptr, tree_->top(), true);
        std::uint32_t open = 0;
        if (container_index_ != XmlRecord::NONE) {
            next.append_copy(next.top(), tree_->element(container_index_), true);
            container_index_ = open = 1;
        }
        next.resume(open);
        tree_ = &next;
    }

    // Frees a finished child of the root or of a container together with the text, comments
    // and instructions before it, so that the parent's last child is never a text node the
    // builder would append to with stale lengths.
    static void release(xmlNode* node) {
        xmlNode* parent = node->parent;
        xmlNode* current = parent != nullptr ? parent->last : nullptr;
        while (current != nullptr) {
            xmlNode* previous = current->prev;
            if (current->type == XML_ELEMENT_NODE && current != node) break;
            xmlUnlinkNode(current);
            xmlFreeNode(current);
            current = previous;
        }
    }

    xmlParserCtxt* context_;
    XmlRecordHandler& handler_;
    XmlStreamOutcome outcome_;
    int depth_ = 0;
    xmlNode* root_ = nullptr;
    xmlNode* container_ = nullptr;
    xmlNode* record_ = nullptr;
    bool record_done_ = false;
    bool container_done_ = false;
    // The compact tree: the root, the open container and the record being read; or one a
    // handler gave, in which it keeps the records handed over.
    XmlRecord own_tree_;
    XmlRecord* tree_ = &own_tree_;
    bool records_taken_ = false;
    std::uint32_t container_index_ = XmlRecord::NONE;
    std::uint32_t record_index_ = XmlRecord::NONE;
    std::string attribute_value_;
    bool build_tree_ = true;
    std::size_t text_run_ = 0;
    long records_given_ = 0;  // text since the last element, comment, instruction or reference
    SiblingCount root_children_;
    SiblingCount container_children_;
    SiblingCount::Position container_position_;
    SiblingCount::Position record_position_;
    // The same counts by local name, for the paths of local names.
    SiblingCount root_children_local_{true};
    SiblingCount container_children_local_{true};
    SiblingCount::Position container_position_local_;
    SiblingCount::Position record_position_local_;
    const xmlNode* event_ = nullptr;
    std::vector<std::pair<XmlError, const xmlNode*>> queued_;
    bool schema_errors_ = false;
    bool schema_internal_error_ = false;
    bool halted_ = false;
    xmlSAXHandler* validator_ = nullptr;
    void* validator_data_ = nullptr;
    XmlStreamJudge* judge_ = nullptr;
    bool judge_unsure_ = false;
    bool judge_ended_ = false;  // the handler ended the validation: the verdict means nothing
    bool judge_rejected_ = false;
    std::string pending_text_;
};

Streamer& _streamer(void* data) {
    return *static_cast<Streamer*>(static_cast<xmlParserCtxt*>(data)->_private);
}

void _start_element(void* data, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                    int nb_namespaces, const xmlChar** namespaces, int nb_attributes, int nb_defaulted,
                    const xmlChar** attributes) {
    Streamer& streamer = _streamer(data);
    streamer.start_element(localname, prefix, uri, nb_namespaces, namespaces, nb_attributes, nb_defaulted, attributes);
    streamer.after_event();
}

void _end_element(void* data, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri) {
    Streamer& streamer = _streamer(data);
    streamer.end_element(localname, prefix, uri);
    streamer.after_event();
}

void _characters(void* data, const xmlChar* text, int length) {
    Streamer& streamer = _streamer(data);
    streamer.text_event(text, length);
    streamer.after_event();
}

void _reference(void* data, const xmlChar* name) {
    Streamer& streamer = _streamer(data);
    streamer.other_event();
    if (streamer.builds_tree()) xmlSAX2Reference(data, name);
    streamer.reference(name);
    streamer.after_event();
}

void _comment(void* data, const xmlChar* text) {
    Streamer& streamer = _streamer(data);
    streamer.markup_event();
    if (streamer.builds_tree()) xmlSAX2Comment(data, text);
    streamer.after_event();
}

void _instruction(void* data, const xmlChar* target, const xmlChar* text) {
    Streamer& streamer = _streamer(data);
    streamer.markup_event();
    if (streamer.builds_tree()) xmlSAX2ProcessingInstruction(data, target, text);
    streamer.after_event();
}

void _internal_subset(void* data, const xmlChar* name, const xmlChar* external_id, const xmlChar* system_id) {
    Streamer& streamer = _streamer(data);
    streamer.dtd_seen();
    xmlSAX2InternalSubset(data, name, external_id, system_id);
    streamer.after_event();
}

void _end_document(void* data) {
    xmlSAX2EndDocument(data);
    _streamer(data).finish();
}

// Parser errors carry the parser context, whose _private is the streamer.
void _parser_error(void* /*data*/, xmlError* error) {
    if (error == nullptr) return;
    auto* context = static_cast<xmlParserCtxt*>(error->ctxt);
    if (context == nullptr || context->_private == nullptr) return;
    static_cast<Streamer*>(context->_private)->parser_error(*error);
}

void _schema_error(void* data, xmlError* error) {
    if (data != nullptr && error != nullptr) static_cast<Streamer*>(data)->schema_error(*error);
}

struct ParserContextFree {
    void operator()(xmlParserCtxt* context) const noexcept { xmlFreeParserCtxt(context); }
};

struct SaxPlugFree {
    void operator()(xmlSchemaSAXPlugStruct* plug) const noexcept { xmlSchemaSAXUnplug(plug); }
};

}  // namespace

XmlStreamOutcome stream_xml_file(const std::filesystem::path& path, const CompiledSchema* schema,
                                 XmlRecordHandler& handler, XmlStreamJudge* judge) {
    InputFile file(path);
    return stream_xml_file(file, schema, handler, judge);
}

XmlStreamOutcome stream_xml_file(InputFile& file, const CompiledSchema* schema, XmlRecordHandler& handler,
                                 XmlStreamJudge* judge) {
    // A document that cannot be read or that the screen refuses: its reason is the only entry.
    auto refused = [](XmlError reason) {
        XmlStreamOutcome outcome;
        outcome.errors.push_back(std::move(reason));
        return outcome;
    };
    XmlInputFile input(file);
    if (input.open_failure()) return refused(*input.open_failure());
    ensure_local_only_loading();
    std::unique_ptr<xmlParserCtxt, ParserContextFree> context(xmlNewParserCtxt());
    if (!context) {
        XmlStreamOutcome failed;
        failed.failure = "Brak pamieci na parser XML.";
        return failed;
    }
    Streamer streamer(context.get(), handler);
    context->_private = &streamer;
    xmlSAXHandler* sax = context->sax;
    sax->serror = _parser_error;
    sax->startElementNs = _start_element;
    sax->endElementNs = _end_element;
    sax->characters = _characters;
    sax->ignorableWhitespace = _characters;
    sax->reference = _reference;
    sax->comment = _comment;
    sax->processingInstruction = _instruction;
    sax->internalSubset = _internal_subset;
    sax->endDocument = _end_document;
    sax->initialized = XML_SAX2_MAGIC;
    // Without a structured handler's twin, the validity callbacks would print to stderr.
    context->vctxt.error = nullptr;
    context->vctxt.warning = nullptr;

    CompiledSchema::ValidationContext validation;
    std::unique_ptr<xmlSchemaSAXPlugStruct, SaxPlugFree> plug;
    if (judge != nullptr) {
        streamer.use_judge(judge);
    } else if (schema != nullptr) {
        validation = schema->new_validation_context();
        if (!validation) {
            XmlStreamOutcome failed;
            failed.failure = "Brak pamieci na walidator XSD.";
            return failed;
        }
        xmlSchemaSetValidStructuredErrors(validation.get(), _schema_error, &streamer);
        // Plugged into an empty event flow, the validator hands back its own handlers, which
        // the streamer calls after building each part of the tree.
        plug.reset(xmlSchemaSAXPlug(validation.get(), streamer.validator_slot(), streamer.validator_data_slot()));
        if (!plug) {
            XmlStreamOutcome failed;
            failed.failure = "Nie udalo sie uruchomic walidatora XSD.";
            return failed;
        }
    }

    XmlDocument document = input.parse(context.get(), XML_READ_OPTIONS);
    const bool read_whole = context->wellFormed != 0 && !streamer.outcome().has_dtd;
    const bool judge_accepted =
        judge != nullptr && streamer.judge_accepts(document != nullptr && read_whole && context->nsWellFormed != 0);
    streamer.forget_tree();
    plug.reset();  // the validator's last checks, while the streamer is still there
    context->_private = nullptr;
    if (auto reason = input.refusal(streamer.outcome().errors)) return refused(std::move(*reason));

    XmlStreamOutcome outcome = std::move(streamer.outcome());
    outcome.schema_outcome = judge != nullptr ? (judge_accepted ? 0 : 1) : streamer.schema_outcome();
    bool well_formed = document != nullptr && read_whole;
    for (const auto& error : outcome.errors) {
        if (breaks_document(error)) well_formed = false;
    }
    outcome.well_formed = well_formed;
    if (well_formed && !outcome.has_dtd) handler.end();
    if (!well_formed && !outcome.has_dtd && outcome.errors.empty()) {
        outcome.failure = "Nie mozna wczytac pliku XML: " + utf8_of(file.path());
    }
    return outcome;
}

std::string resolve_node_path(const std::string& path, const std::vector<bool>& later_sibling) {
    if (path.find(PLACEHOLDER) == std::string::npos) return path;
    std::string resolved;
    for (std::size_t at = 0; at < path.size();) {
        const std::size_t open = path.find(PLACEHOLDER, at);
        if (open == std::string::npos) {
            resolved.append(path, at, std::string::npos);
            break;
        }
        const std::size_t close = path.find(PLACEHOLDER, open + 1);
        resolved.append(path, at, open - at);
        const std::size_t id = std::stoul(path.substr(open + 1, close - open - 1));
        if (id < later_sibling.size() && later_sibling[id]) resolved += "[1]";
        at = close + 1;
    }
    return resolved;
}

}  // namespace veltrona::platform
