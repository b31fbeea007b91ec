/*
 * Evaluates an XPath expression with libxml2 and copies the matching node pointers into a vector.
 * The context and the result object are held by unique_ptr, so each early return frees them. The
 * returned nodes still belong to the document and are valid only as long as it is.
 */
#include "support/xpath.h"

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>

namespace veltrona::testing {
namespace {

struct XPathContextFree {
    void operator()(xmlXPathContext* context) const noexcept { xmlXPathFreeContext(context); }
};
struct XPathObjectFree {
    void operator()(xmlXPathObject* object) const noexcept { xmlXPathFreeObject(object); }
};

// With a structured handler on the context, libxml2 reports XPath errors there
// instead of printing them.
void ignore_error(void* /*data*/, xmlError* /*error*/) {}

// The pointer looks into the string's own buffer, so the string must outlive its use.
const xmlChar* as_xml(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

}  // namespace

std::optional<std::vector<xmlNode*>> evaluate_xpath(xmlDoc* document, std::string_view expression,
                                                    const NamespaceBindings& namespaces) {
    if (document == nullptr) return std::nullopt;
    std::unique_ptr<xmlXPathContext, XPathContextFree> context(xmlXPathNewContext(document));
    if (!context) return std::nullopt;
    context->error = ignore_error;
    context->userData = nullptr;
    // A new context has no current node; with the document set here, a relative path such as a/b
    // starts at the top of the tree.
    context->node = reinterpret_cast<xmlNode*>(document);
    for (const auto& [prefix, uri] : namespaces) {
        if (xmlXPathRegisterNs(context.get(), as_xml(prefix), as_xml(uri)) != 0) return std::nullopt;
    }
    // A string_view need not end in a zero byte, which libxml2 expects, hence the copy.
    const std::string text(expression);
    std::unique_ptr<xmlXPathObject, XPathObjectFree> result(xmlXPathEvalExpression(as_xml(text), context.get()));
    if (!result || result->type != XPATH_NODESET) return std::nullopt;

    std::vector<xmlNode*> nodes;
    // No match is not a failure: a null or empty set gives an empty vector, while nullopt is kept
    // for errors and results of other types.
    if (const xmlNodeSet* set = result->nodesetval; set != nullptr) {
        nodes.reserve(static_cast<std::size_t>(set->nodeNr));
        for (int i = 0; i < set->nodeNr; ++i) {
            xmlNode* node = set->nodeTab[i];
            if (node != nullptr && node->type != XML_NAMESPACE_DECL) nodes.push_back(node);
        }
    }
    return nodes;
}

}  // namespace veltrona::testing
