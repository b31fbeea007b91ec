/*
 * Compares the paths that NodePaths gives with those of node_path, the reference, for the elements
 * of a few small documents. Each document is parsed and its elements gathered in document order;
 * the list is then walked forwards and backwards. Each walk has a NodePaths object of its own, so
 * whatever one leaves in its object cannot affect the other.
 */
#include "platform/node_paths.h"

#include "platform/xml.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace veltrona::platform {
namespace {

// Loops over siblings and recurses only into children, so stack depth follows the nesting of a
// document and not its width. A null node, as an element without children passes on, ends the
// recursion.
void for_each_element(const xmlNode* node, const std::function<void(const xmlNode*)>& visit) {
    for (; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        visit(node);
        for_each_element(node->children, visit);
    }
}

// Every element's path, asked in document order and again in reverse, equals libxml2's own.
TEST(NodePaths, EqualLibxml2sPathsOfEveryElement) {
    const std::string long_name(120, 'n');
    const std::string documents[] = {
        testing::valid_sample(),
        testing::read_text(testing::source_path("tests/data/xml/valid_minimal.xml")),
        "<a><b/><c/><b/><b><b/></b></a>",
        "<r xmlns='urn:d'><x/><y/><x><z/></x></r>",
        "<r xmlns='urn:d' xmlns:p='urn:p' xmlns:q='urn:p'><x/><p:x/><q:x/><p:x/><x xmlns=''/><x xmlns=''/></r>",
        "<p:r xmlns:p='urn:p'><p:a/><!-- c -->text<p:a/><a/><p:b/><?pi x?><p:a xmlns:p='urn:other'/></p:r>",
        "<r><only/><" + long_name + "/><" + long_name + "/><p:" + long_name + " xmlns:p='urn:p'/></r>",
    };
    for (const std::string& document : documents) {
        auto parsed = parse_xml_memory(document);
        ASSERT_TRUE(parsed.document) << document.substr(0, 80);
        std::vector<const xmlNode*> elements;
        for_each_element(xmlDocGetRootElement(parsed.document.get()), [&](const xmlNode* e) { elements.push_back(e); });
        NodePaths paths;
        for (const xmlNode* element : elements) EXPECT_EQ(paths.of(element), node_path(element));
        NodePaths backwards;
        for (auto it = elements.rbegin(); it != elements.rend(); ++it) EXPECT_EQ(backwards.of(*it), node_path(*it));
    }
}

}  // namespace
}  // namespace veltrona::platform
