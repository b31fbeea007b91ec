/*
 * Feeds a document piece by piece to a libxml2 push parser whose callbacks forward elements and
 * text to a CompiledStreamJudge. Both entry points share one routine that sets up the parser and
 * takes a callable supplying the bytes, from memory or from a file. The callbacks reach the judge
 * and the malformed flag through the user pointer. The judge's verdict is asked for only once the
 * parser has taken the whole input without an error.
 */
#include "core/compiled_validation_run.h"

#include "core/compiled_stream_judge.h"

#include <libxml/parser.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace veltrona::core {
namespace {

struct _Run {
    CompiledStreamJudge judge;
    bool malformed = false;  // or not for this validator to judge
};

void _start(void* user, const xmlChar* local_name, const xmlChar*, const xmlChar* uri, int namespace_count,
            const xmlChar** namespaces, int attribute_count, int, const xmlChar** attributes) {
    static_cast<_Run*>(user)->judge.start_element(local_name, uri, namespace_count, namespaces, attribute_count,
                                                  attributes);
}

void _end(void* user, const xmlChar*, const xmlChar*, const xmlChar*) {
    static_cast<_Run*>(user)->judge.end_element();
}

void _characters(void* user, const xmlChar* text, int length) {
    static_cast<_Run*>(user)->judge.characters(
        std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
}

// Warnings (an unknown XML version, a relative namespace name) leave the document as it is.
void _error(void* user, const xmlError* error) {
    if (error != nullptr && error->level >= XML_ERR_ERROR) {
        static_cast<_Run*>(user)->malformed = true;
    }
}
// A document type declaration could define entities and attribute defaults this parse leaves
// out: such a document is left to libxml2 (the program refuses it before validation anyway).
void _document_type(void* user, const xmlChar*, const xmlChar*, const xmlChar*) {
    static_cast<_Run*>(user)->malformed = true;
}
void _structured_error(void* user, xmlErrorPtr error) { _error(user, error); }

// xmlFreeParserCtxt leaves myDoc alone, so a document the parser may have attached is freed first,
// while the context can still be read.
struct _ContextFree {
    void operator()(xmlParserCtxt* context) const noexcept {
        if (context != nullptr) {
            xmlFreeDoc(context->myDoc);
            xmlFreeParserCtxt(context);
        }
    }
};

template <typename Feed>
bool _accepts(Feed&& feed) {
    xmlSAXHandler handler{};
    // Without this mark libxml2 treats the handler as SAX1 and ignores the namespace-aware
    // callbacks and serror. Callbacks left null are skipped, so no tree is built.
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = _start;
    handler.endElementNs = _end;
    handler.characters = _characters;
    handler.cdataBlock = _characters;
    handler.serror = _structured_error;
    handler.internalSubset = _document_type;
    // Declared before the context, so it outlives the parser that holds its address.
    _Run run;
    std::unique_ptr<xmlParserCtxt, _ContextFree> context(xmlCreatePushParserCtxt(&handler, &run, nullptr, 0, "document.xml"));
    if (!context) {
        return false;
    }
    xmlCtxtUseOptions(context.get(), XML_PARSE_NONET | XML_PARSE_BIG_LINES);
    // The flags mean something only after feed has run. Namespace errors such as an undeclared
    // prefix clear nsWellFormed and not wellFormed, hence both are read.
    if (!feed(context.get()) || run.malformed || !context->wellFormed || !context->nsWellFormed) {
        return false;
    }
    return run.judge.finish();
}

}  // namespace

bool compiled_schema_accepts(std::string_view document) {
    return _accepts([&](xmlParserCtxt* context) {
        constexpr std::size_t kPiece = 1 << 16;
        // 150000 bytes go in as 65536, 65536 and 18928. Each piece fits the int that xmlParseChunk
        // takes.
        for (std::size_t at = 0; at < document.size(); at += kPiece) {
            const auto piece = document.substr(at, kPiece);
            if (xmlParseChunk(context, piece.data(), static_cast<int>(piece.size()), 0) != 0) {
                return false;
            }
        }
        // The closing call makes the parser report input that ends too early, an empty document
        // included.
        return xmlParseChunk(context, nullptr, 0, 1) == 0;
    });
}

bool compiled_schema_accepts_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    return _accepts([&](xmlParserCtxt* context) {
        std::vector<char> buffer(1 << 18);
        while (in) {
            // The last read usually comes up short and ends the loop, yet its bytes count in
            // gcount and are still parsed.
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            const auto got = static_cast<int>(in.gcount());
            if (got > 0 && xmlParseChunk(context, buffer.data(), got, 0) != 0) {
                return false;
            }
        }
        return xmlParseChunk(context, nullptr, 0, 1) == 0;
    });
}

}  // namespace veltrona::core
