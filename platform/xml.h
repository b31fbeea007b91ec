#pragma once
// Thin RAII layer over libxml2: safe parsing, schema compilation and validation,
// with every error captured through the context's own structured-error callback.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace veltrona::platform {

// One entry of libxml2's error log.
struct XmlError {
    std::string message;    // without the trailing line break
    std::string type_name;  // xmlParserErrors enumerator name without "XML_"
    int code = 0;
    int level = 0;          // xmlErrorLevel
    int domain = 0;         // xmlErrorDomain
    long line = 0;
    long column = 0;
    std::string path;       // node path of the offending node, empty when unknown
    std::string local_path; // the same with each element named by its local name (local_node_path)
};

// The xmlParserErrors enumerator name of `code` without its "XML_" prefix;
// empty for codes the installed header does not know.
std::string_view xml_error_type_name(int code);

// Frees a document.
struct XmlDocFree {
    void operator()(xmlDoc* doc) const noexcept;
};
using XmlDocument = std::unique_ptr<xmlDoc, XmlDocFree>;

struct XmlParseOutcome {
    XmlDocument document;         // null when the parse failed
    std::vector<XmlError> errors; // the parser's log, in order
    std::string failure;          // a description when it failed without log entries
    bool declares_dtd = false;    // a document type declaration was read, well-formed or not
};

// Parses a file with entity substitution, DTD loading, network access and recovery
// off, libxml2's default size limits kept, and line numbers beyond 65535 kept.
// A document is returned only when it is well-formed (namespaces included). The bytes go
// through platform/xml_screen.h first; a document it refuses is not parsed, and its
// reason is the only entry of the log.
XmlParseOutcome parse_xml_file(const std::filesystem::path& path);
// The same for bytes in memory; `url` names the document in messages.
XmlParseOutcome parse_xml_memory(std::string_view bytes, const std::string& url = "memory.xml");

// True when the document declares a DOCTYPE, an internal subset or an external DTD.
bool has_dtd(const xmlDoc* document);

// Line of a node in its file; 0 when unknown. Elements of documents parsed here are exact
// beyond line 65535 too (libxml2 itself only keeps 16 bits for them).
long node_line(const xmlNode* node);

// Called by a tree-building parse right after an element was opened: keeps its line where
// node_line finds it when the line does not fit in libxml2's 16 bits.
void keep_element_line(xmlParserCtxt* context);

// libxml2's node path (an XPath expression) of a node; empty when unknown.
std::string node_path(const xmlNode* node);

// The node path with every element step named by its local name alone and counted among
// the siblings of that local name, whatever their namespace: "/JPK/ZOiS/ZOiS7[9]/S_12_3"
// for "/tns:JPK/tns:ZOiS/tns:ZOiS7[9]/tns:S_12_3" and for "/*/*[12]/*[9]/*[14]" alike. A node
// that is no element ends as libxml2's path ends ("/@…", "/text()"). Empty when
// node_path() is.
std::string local_node_path(const xmlNode* node);

// "[n]" for an element among element siblings of its local name: n when it has such
// siblings, nothing when it has none.
long local_index_among_siblings(const xmlNode* element);

// Installs, once per process, an external-entity loader that refuses every
// resource that is not a local file, so that neither parsing nor schema
// compilation can reach the network; and keeps libxml2 from printing messages
// that no handler takes (for the calling thread and threads to come).
void ensure_local_only_loading();

struct XmlSchemaFree {
    void operator()(xmlSchema* schema) const noexcept { xmlSchemaFree(schema); }
};

// A compiled XML Schema. Several threads may validate with it at once: each validation makes
// its own context (new_validation_context), and the compiled schema is only read once built.
// libxml2 documents validation as safe for threads working on different documents after
// xmlInitParser (ensure_local_only_loading) and asks that shared structures stay read-only;
// the ThreadSanitizer build of the threaded tests checks it.
class CompiledSchema {
public:
    // Compiles an already parsed schema document; includes and imports are
    // located relative to the document's own location. Throws std::runtime_error
    // carrying libxml2's error text when compilation fails.
    static CompiledSchema compile(const xmlDoc& schema_document);
    // A schema compiled by `compile` only when a validation context is first asked for (by
    // any thread): for a set known to compile, whose libxml2 validator most readings never
    // need. A failure of `compile` (std::runtime_error) comes out of each such request.
    static CompiledSchema compile_on_first_use(std::function<CompiledSchema()> compile);

    struct ValidationContextFree {
        void operator()(xmlSchemaValidCtxt* context) const noexcept { xmlSchemaFreeValidCtxt(context); }
    };
    using ValidationContext = std::unique_ptr<xmlSchemaValidCtxt, ValidationContextFree>;
    // A fresh validation context of this schema (for validating a stream); null without memory.
    ValidationContext new_validation_context() const;

    // Whether the schema's files are the official set the program's own compiled validator
    // was generated from (decided once by whoever compiled it); a reading may then validate
    // with that validator and ask libxml2 only about a document it rejects. A copy with
    // the mark changed shares the compiled schema.
    bool official_set() const { return official_set_; }
    void mark_official_set(bool official) { official_set_ = official; }

private:
    struct Compiled;
    struct Deferred;
    explicit CompiledSchema(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}
    const Compiled& compiled_now() const;
    std::shared_ptr<const Compiled> compiled_;
    std::shared_ptr<Deferred> deferred_;  // shared by the copies
    bool official_set_ = false;
};

}  // namespace veltrona::platform
