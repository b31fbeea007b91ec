#include "core/compiled_validation_run.h"

#include "core/compiled_validator.h"

#include <libxml/parser.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace veltrona::core {
namespace {

std::string_view _view(const xmlChar* text) {
    return text == nullptr ? std::string_view{} : std::string_view(reinterpret_cast<const char*>(text));
}

struct _Run {
    CompiledValidator validator;
    std::vector<CompiledValidator::Attribute> attributes;
    std::vector<CompiledValidator::NamespaceDeclaration> declarations;
    std::string decoded;  // attribute values with "&#38;" turned back into "&"
    std::vector<std::size_t> decoded_ends;
    bool malformed = false;  // or not for this validator to judge
};

// Without entity substitution libxml2 hands attribute values over with "&" written "&#38;".
std::string_view _attribute_value(_Run& run, const xmlChar* begin, const xmlChar* end) {
    const std::string_view raw(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
    if (raw.find('&') == std::string_view::npos) {
        return raw;
    }
    std::string value;
    for (std::size_t at = 0; at < raw.size();) {
        if (raw.compare(at, 5, "&#38;") == 0) {
            value.push_back('&');
            at += 5;
        } else {
            value.push_back(raw[at++]);
        }
    }
    run.decoded.append(value);
    run.decoded_ends.push_back(run.decoded.size());
    return {};  // filled in after all values are decoded (the buffer may move)
}

void _start(void* user, const xmlChar* local_name, const xmlChar*, const xmlChar* uri, int namespace_count,
            const xmlChar** namespaces, int attribute_count, int, const xmlChar** attributes) {
    auto& run = *static_cast<_Run*>(user);
    run.declarations.clear();
    for (int i = 0; i < namespace_count; ++i) {
        run.declarations.push_back({_view(namespaces[2 * i]), _view(namespaces[2 * i + 1])});
    }
    run.attributes.clear();
    run.decoded.clear();
    run.decoded_ends.clear();
    std::vector<int> decoded_slots;
    for (int i = 0; i < attribute_count; ++i) {
        const xmlChar** a = attributes + 5 * i;
        const std::string_view value = _attribute_value(run, a[3], a[4]);
        if (value.data() == nullptr && a[3] != a[4]) {
            decoded_slots.push_back(i);
        }
        run.attributes.push_back({_view(a[2]), _view(a[0]), value});
    }
    std::size_t begin = 0;
    for (std::size_t k = 0; k < decoded_slots.size(); ++k) {
        run.attributes[decoded_slots[k]].value =
            std::string_view(run.decoded).substr(begin, run.decoded_ends[k] - begin);
        begin = run.decoded_ends[k];
    }
    run.validator.start_element(_view(uri), _view(local_name), run.declarations, run.attributes);
}

void _end(void* user, const xmlChar*, const xmlChar*, const xmlChar*) {
    static_cast<_Run*>(user)->validator.end_element();
}

void _characters(void* user, const xmlChar* text, int length) {
    static_cast<_Run*>(user)->validator.characters(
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
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = _start;
    handler.endElementNs = _end;
    handler.characters = _characters;
    handler.cdataBlock = _characters;
    handler.serror = _structured_error;
    handler.internalSubset = _document_type;
    _Run run;
    std::unique_ptr<xmlParserCtxt, _ContextFree> context(xmlCreatePushParserCtxt(&handler, &run, nullptr, 0, "document.xml"));
    if (!context) {
        return false;
    }
    xmlCtxtUseOptions(context.get(), XML_PARSE_NONET | XML_PARSE_BIG_LINES);
    if (!feed(context.get()) || run.malformed || !context->wellFormed || !context->nsWellFormed) {
        return false;
    }
    return run.validator.finish();
}

}  // namespace

bool compiled_schema_accepts(std::string_view document) {
    return _accepts([&](xmlParserCtxt* context) {
        constexpr std::size_t kPiece = 1 << 16;
        for (std::size_t at = 0; at < document.size(); at += kPiece) {
            const auto piece = document.substr(at, kPiece);
            if (xmlParseChunk(context, piece.data(), static_cast<int>(piece.size()), 0) != 0) {
                return false;
            }
        }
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
