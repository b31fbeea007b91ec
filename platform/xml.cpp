#include "platform/xml.h"

#include "platform/utf8_path.h"
#include "platform/xml_input.h"
#include "platform/xml_reading.h"
#include "platform/xml_screen.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>
#include <libxml/xmlIO.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <cstring>
#include <limits>
#include <mutex>
#include <cstdint>
#include <stdexcept>

namespace veltrona::platform {
namespace {

struct ErrorName {
    int code;
    const char* name;
};
constexpr ErrorName kErrorNames[] = {
#include "xml_error_names.inc"
};


std::string trimmed_message(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}


// What one parse collects; the parser context points at it through _private.
struct ParseState {
    std::vector<XmlError> errors;
    bool declares_dtd = false;
};

// Parser errors carry the parser context, whose _private holds the parse's state.
void collect_parser_error(void* /*data*/, xmlError* error) {
    if (error == nullptr) return;
    auto* context = static_cast<xmlParserCtxt*>(error->ctxt);
    if (context == nullptr || context->_private == nullptr) return;
    static_cast<ParseState*>(context->_private)->errors.push_back(to_xml_error(*error));
}

// Builds the element as usual, then records its real line when it is beyond 16 bits.
void start_element_with_line(void* data, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                             int nb_namespaces, const xmlChar** namespaces, int nb_attributes, int nb_defaulted,
                             const xmlChar** attributes) {
    xmlSAX2StartElementNs(data, localname, prefix, uri, nb_namespaces, namespaces, nb_attributes, nb_defaulted,
                          attributes);
    keep_element_line(static_cast<xmlParserCtxt*>(data));
}

void note_internal_subset(void* data, const xmlChar* name, const xmlChar* external_id, const xmlChar* system_id) {
    auto* context = static_cast<xmlParserCtxt*>(data);
    if (context->_private != nullptr) static_cast<ParseState*>(context->_private)->declares_dtd = true;
    xmlSAX2InternalSubset(data, name, external_id, system_id);
}

void collect_error(void* data, xmlError* error) {
    if (data == nullptr || error == nullptr) return;
    static_cast<std::vector<XmlError>*>(data)->push_back(to_xml_error(*error));
}

bool is_local_resource(const char* url) {
    if (url == nullptr) return false;
    std::string_view text(url);
    // A path without a scheme (a colon after a slash belongs to a name) or with a drive letter.
    const auto colon = text.find(':');
    const auto slash = text.find_first_of("/\\");
    if (colon == std::string_view::npos || (slash != std::string_view::npos && slash < colon)) return true;
    if (colon == 1) return true;
    // Otherwise only "file:" counts, with any number of slashes: libxml2 itself writes
    // "file:/C:/..." for a file beside a schema on a Windows drive.
    std::string scheme(text.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "file";
}

std::string unescaped(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            plain += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

// The files a local resource may name, as libxml2 opens it: the text as a path, and the text
// with its escapes undone; for a "file:" address, without its scheme and host.
std::vector<std::filesystem::path> local_paths_of(std::string_view url) {
    auto starts_without_case = [](std::string_view text, std::string_view prefix) {
        return text.size() >= prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               });
    };
    std::string_view rest = url;
    if (starts_without_case(rest, "file:")) {
        rest.remove_prefix(5);
        if (starts_without_case(rest, "//localhost/")) {
            rest.remove_prefix(11);
        } else if (rest.starts_with("//")) {
            rest.remove_prefix(2);
        }
        // "/C:/..." names a Windows drive.
        if (rest.size() >= 3 && rest[0] == '/' && rest[2] == ':') rest.remove_prefix(1);
    }
    return {path_of_utf8(std::string(rest)), path_of_utf8(unescaped(rest))};
}

// Whether a name the resource may mean exists as something else than a regular file.
bool names_other_than_regular_file(std::string_view url) {
    for (const auto& path : local_paths_of(url)) {
        std::error_code error;
        const auto status = std::filesystem::status(path, error);
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return true;
    }
    return false;
}

xmlParserInputPtr local_only_loader(const char* url, const char* /*id*/, xmlParserCtxtPtr context) {
    // The caller reports the refusal as a resource that failed to load.
    if (!is_local_resource(url)) return nullptr;
    // A schema's import or include is screened like the main file: a pipe, a device or a
    // folder would keep the compilation waiting or reading for ever.
    if (names_other_than_regular_file(url)) return nullptr;
    return xmlNewInputFromFile(context, url);
}

// What no handler of a context takes (errors of a schema's included files, encoding errors
// without a parser) libxml2 prints to the standard error stream, quoting the input it could
// not read: a line of any file a hostile schema names. The program reports failures
// through its own handlers only.
void discard_unhandled_message(void*, const char*, ...) {}

struct ParserContextFree {
    void operator()(xmlParserCtxt* context) const noexcept { xmlFreeParserCtxt(context); }
};
using ParserContext = std::unique_ptr<xmlParserCtxt, ParserContextFree>;

}  // namespace

XmlError to_xml_error(const xmlError& error) {
    XmlError entry;
    entry.message = trimmed_message(error.message);
    entry.code = error.code;
    entry.type_name = std::string(xml_error_type_name(error.code));
    entry.level = error.level;
    entry.domain = error.domain;
    entry.line = error.line;
    entry.column = error.int2;
    const auto* node = static_cast<const xmlNode*>(error.node);
    if (node != nullptr && (node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE ||
                            node->type == XML_TEXT_NODE)) {
        entry.path = node_path(node);
        entry.local_path = local_node_path(node);
        // Nodes store at most 65535 as their line; ask the tree for the real one.
        if (node->type == XML_ELEMENT_NODE) {
            if (long line = node_line(node); line > 0) entry.line = line;
        }
    }
    return entry;
}

bool breaks_document(const XmlError& error) {
    const bool undeclared_entity = error.code == XML_ERR_UNDECLARED_ENTITY || error.code == XML_WAR_UNDECLARED_ENTITY;
    return error.level >= XML_ERR_ERROR && !undeclared_entity;
}

std::string_view xml_error_type_name(int code) {
    auto it = std::lower_bound(std::begin(kErrorNames), std::end(kErrorNames), code,
                               [](const ErrorName& entry, int value) { return entry.code < value; });
    if (it != std::end(kErrorNames) && it->code == code) return it->name;
    return {};
}

void ensure_local_only_loading() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(local_only_loader);
        xmlThrDefSetGenericErrorFunc(nullptr, discard_unhandled_message);
    });
    // libxml2 keeps this per thread: each thread that parses sets it for itself.
    xmlSetGenericErrorFunc(nullptr, discard_unhandled_message);
}

namespace {

template <class Read>
XmlParseOutcome parse_with(Read&& read, const std::string& name) {
    ensure_local_only_loading();
    XmlParseOutcome outcome;
    ParserContext context(xmlNewParserCtxt());
    if (!context) {
        outcome.failure = "Brak pamieci na parser XML.";
        return outcome;
    }
    ParseState state;
    context->_private = &state;
    context->sax->serror = collect_parser_error;
    context->sax->startElementNs = start_element_with_line;
    context->sax->internalSubset = note_internal_subset;
    context->sax->initialized = XML_SAX2_MAGIC;
    // Without a structured handler's twin, the validity callbacks would print to stderr.
    context->vctxt.error = nullptr;
    context->vctxt.warning = nullptr;

    XmlDocument document(read(context.get()));
    context->_private = nullptr;
    outcome.errors = std::move(state.errors);
    outcome.declares_dtd = state.declares_dtd;

    bool well_formed = document && context->wellFormed;
    if (well_formed) {
        for (const auto& error : outcome.errors) {
            if (breaks_document(error)) {
                well_formed = false;
                break;
            }
        }
    }
    if (well_formed) {
        outcome.document = std::move(document);
    } else if (outcome.errors.empty()) {
        outcome.failure = "Nie mozna wczytac pliku XML: " + name;
    }
    return outcome;
}

// A document that the screen keeps from the parser: its reason is the only log entry.
XmlParseOutcome refused(XmlError reason) {
    XmlParseOutcome outcome;
    outcome.errors.push_back(std::move(reason));
    return outcome;
}

}  // namespace

XmlParseOutcome parse_xml_file(const std::filesystem::path& path) {
    XmlInputFile input(path);
    if (input.open_failure()) return refused(*input.open_failure());
    XmlParseOutcome outcome = parse_with(
        [&](xmlParserCtxt* context) { return input.parse(context, XML_READ_OPTIONS).release(); }, utf8_of(path));
    if (auto reason = input.refusal(outcome.errors)) return refused(std::move(*reason));
    return outcome;
}

XmlParseOutcome parse_xml_memory(std::string_view bytes, const std::string& url) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        XmlParseOutcome outcome;
        outcome.failure = "Dokument w pamieci jest zbyt duzy: " + url;
        return outcome;
    }
    if (auto reason = screen_xml(bytes)) return refused(std::move(*reason));
    return parse_with(
        [&](xmlParserCtxt* context) {
            return xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()), url.c_str(), nullptr,
                                     XML_READ_OPTIONS);
        },
        url);
}

bool has_dtd(const xmlDoc* document) {
    if (document == nullptr) return false;
    if (document->intSubset != nullptr || document->extSubset != nullptr) return true;
    for (const xmlNode* node = document->children; node != nullptr; node = node->next) {
        if (node->type == XML_DTD_NODE || node->type == XML_DOCUMENT_TYPE_NODE) return true;
    }
    return false;
}

void XmlDocFree::operator()(xmlDoc* doc) const noexcept {
    if (doc != nullptr) xmlFreeDoc(doc);
}

void keep_element_line(xmlParserCtxt* context) {
    // libxml2 leaves psvi of elements unused while building a tree and validating it.
    if (context->node == nullptr || context->input == nullptr || context->input->line < 65535) return;
    context->node->psvi = reinterpret_cast<void*>(static_cast<std::intptr_t>(context->input->line));
}

long node_line(const xmlNode* node) {
    if (node == nullptr) return 0;
    if (node->type == XML_ELEMENT_NODE && node->line == 65535 && node->psvi != nullptr) {
        return static_cast<long>(reinterpret_cast<std::intptr_t>(node->psvi));
    }
    long line = xmlGetLineNo(node);
    return line > 0 ? line : 0;
}

std::string node_path(const xmlNode* node) {
    if (node == nullptr) return {};
    xmlChar* path = xmlGetNodePath(node);
    if (path == nullptr) return {};
    std::string text(reinterpret_cast<const char*>(path));
    xmlFree(path);
    return text;
}

long local_index_among_siblings(const xmlNode* element) {
    auto same = [element](const xmlNode* other) {
        return other->type == XML_ELEMENT_NODE && xmlStrEqual(other->name, element->name);
    };
    long before = 0;
    for (const xmlNode* other = element->prev; other != nullptr; other = other->prev) before += same(other) ? 1 : 0;
    if (before > 0) return before + 1;
    for (const xmlNode* other = element->next; other != nullptr; other = other->next) {
        if (same(other)) return 1;
    }
    return 0;
}

std::string local_node_path(const xmlNode* node) {
    const std::string full = node_path(node);
    if (full.empty()) return {};
    const xmlNode* element = node;
    std::string tail;
    if (node->type != XML_ELEMENT_NODE) {
        element = node->parent;
        tail = full.substr(full.rfind('/'));
    }
    std::string path;
    for (; element != nullptr && element->type == XML_ELEMENT_NODE; element = element->parent) {
        std::string step = "/" + std::string(reinterpret_cast<const char*>(element->name));
        if (const long index = local_index_among_siblings(element); index > 0) step += "[" + std::to_string(index) + "]";
        path.insert(0, step);
    }
    return path + tail;
}

namespace {
struct SchemaParserFree {
    void operator()(xmlSchemaParserCtxt* context) const noexcept { xmlSchemaFreeParserCtxt(context); }
};
}  // namespace

// The compiled schema may point into the document it was built from, so both live together.
struct CompiledSchema::Compiled {
    XmlDocument document;
    std::unique_ptr<xmlSchema, XmlSchemaFree> schema;
};

CompiledSchema CompiledSchema::compile(const xmlDoc& schema_document) {
    ensure_local_only_loading();
    // The schema parser takes over the document it compiles; hand it a copy.
    XmlDocument copy(xmlCopyDoc(const_cast<xmlDoc*>(&schema_document), 1));
    if (!copy) throw std::runtime_error("Brak pamieci na kopie schematu.");
    std::unique_ptr<xmlSchemaParserCtxt, SchemaParserFree> parser(xmlSchemaNewDocParserCtxt(copy.get()));
    if (!parser) throw std::runtime_error("Brak pamieci na parser schematu.");
    std::vector<XmlError> errors;
    xmlSchemaSetParserStructuredErrors(parser.get(), collect_error, &errors);
    xmlSchema* schema = xmlSchemaParse(parser.get());
    if (schema == nullptr) {
        std::string text;
        for (const auto& error : errors) {
            if (error.level < XML_ERR_ERROR) continue;
            if (!text.empty()) text += '\n';
            text += error.message;
        }
        if (text.empty()) text = "Schemat nie zostal skompilowany.";
        throw std::runtime_error(text);
    }
    auto compiled = std::make_shared<Compiled>();
    compiled->schema.reset(schema);
    compiled->document = std::move(copy);
    return CompiledSchema(std::move(compiled));
}

struct CompiledSchema::Deferred {
    std::function<CompiledSchema()> compile;
    std::once_flag once;
    std::shared_ptr<const Compiled> compiled;
    std::string failure;
};

CompiledSchema CompiledSchema::compile_on_first_use(std::function<CompiledSchema()> compile) {
    CompiledSchema schema(nullptr);
    schema.deferred_ = std::make_shared<Deferred>();
    schema.deferred_->compile = std::move(compile);
    return schema;
}

const CompiledSchema::Compiled& CompiledSchema::compiled_now() const {
    if (compiled_ != nullptr) return *compiled_;
    Deferred& deferred = *deferred_;
    std::call_once(deferred.once, [&deferred] {
        try {
            deferred.compiled = deferred.compile().compiled_;
        } catch (const std::exception& failure) {
            deferred.failure = failure.what();
        }
        deferred.compile = nullptr;
    });
    if (deferred.compiled == nullptr) throw std::runtime_error(deferred.failure);
    return *deferred.compiled;
}

CompiledSchema::ValidationContext CompiledSchema::new_validation_context() const {
    return ValidationContext(xmlSchemaNewValidCtxt(compiled_now().schema.get()));
}


}  // namespace veltrona::platform
