/*
 * Parses a document with libxml2, edits the tree in place one to three times and writes it back as
 * UTF-8. The index seeds a single random generator that passes through all the edits, so each draw
 * shifts those after it: adding, removing or reordering draws or table entries changes which
 * mutant an index gives. The elements are listed afresh for each edit, because the one before may
 * have freed or moved nodes. An edit that does not fit the chosen element does nothing, so a
 * mutant can equal its source in content.
 */
#include "support/jpk_mutants.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <array>
#include <memory>
#include <random>
#include <vector>

namespace veltrona::testing {
namespace {

// Also compared with an attribute's namespace in mutate, to choose between the prefixes xsi and q.
constexpr const char* kXsi = "http://www.w3.org/2001/XMLSchema-instance";

// Values at the boundaries of the set's facets, and lexical forms libxml2 reads in its own way.
constexpr std::array kValues = {
    "", " ", "  ", "a", "null", "PLN", "EUR", "pln", "PL", "DE", "PA", "PL ", " PL", "XX", "JPK_KR_PD", "jpk_kr_pd",
    "0", "-0", "+0", "1", "-1", "+1", "01", "+01", "001", "2", "3", " 1 ", "1 ", "\t1\n", "1.0", "127", "128", "-128",
    "0.00", "1.", ".5", "+.5", "-.5", ".", "-.", "+", "-", "1e3", "1E3", "NaN", "INF", "1 0", "1.-",
    "12345678901234567.8", "123456789012345678", "1234567890123456789", "-123456789012345678",
    "1234567890123456.78", "12345678901234567.80", "1234567890123456.789", "1.005", "1.10", "1.100", "0.001",
    "00000000000000000000000000000000001", "1.000000000000000000000000000000000", "1.00000000000000000000000",
    "1.000000000000000000000000", "12345678901234567890123.4", "123456789012345678901234", "123456789012345678901234.",
    "0.00000000000000000000000", "0.000000000000000000000000", "١", "1٢",
    "99999999999999", "100000000000000", "000000000000000000099999999999999", "0.5",
    "2024-02-29", "2023-02-29", "2000-02-29", "1900-02-29", "2024-04-31", "2024-04-30", "1900-01-01", "1899-12-31",
    "2050-12-31", "2051-01-01", "2024-1-01", "2024-01-01Z", "2024-01-01+01:00", " 2024-01-01 ", "02024-01-01",
    "-2024-01-01", "2024-13-01", "2024-00-10", "2024-01-00", "٢٠٢٤-01-01", "2024-01-01T00:00:00",
    "2025-03-14T09:30:00", "2025-03-14T24:00:00", "2025-03-14T24:00:00.0", "2025-03-14T23:59:60",
    "2025-03-14T09:30:00.123456789Z", "2025-03-14T09:30:00+14:00", "2025-03-14T09:30:00+14:01",
    "2025-03-14T09:30:00-13:59", "2025-03-14T09:30:00+15:00", "2025-03-14T09:30:00+00:60", "0000-03-14T09:30:00",
    "-0001-03-14T09:30:00", "12025-03-14T09:30:00", "02025-03-14T09:30:00", "2024-02-29T00:00:00",
    "2023-02-29T00:00:00", "1900-02-29T00:00:00", " 2025-03-14T09:30:00", "2025-03-14T09:30:00 ",
    "2025-03-14T09:30:00Z ", "2025-03-14T09:30:00Z\n", "\n2025-03-14T09:30:00Z", "2025-03-14T09:30:00+01:00\t",
    "2025-03-14T9:30:00", "2025-03-14T09:30:00.", "2025-03-14T09:30", "2025-03-14t09:30:00", "-2024-02-29T00:00:00",
    "6772314807", "0772314807", "6702314807", "6772314807 ", "677231480٧", "67723148070", "677231480",
    "362145784", "36214578901234", "36214578", " 362145784", "٣62145784", "3621457841",
    "1234567890-20240101-ABCDEF-123456-AB", "1234567890-20240101-ABCDEF123456-AB", "M123456789-20991231-000000-FFFFFF-00",
    "ABC1234567-30001231-000000-FFFFFF-00", "1034567890-20240101-ABCDEF-123456-AB", "1234567890-20241301-ABCDEF-123456-AB",
    "1234567890-20240101-abcdef-123456-AB", " 1234567890-20240101-ABCDEF-123456-AB ", "1234567890-20240101-ABCDEF-123456-A",
    "1228", "0271", "9999", "B2AI1", "B2AI1 ", "b2ai1", "A", "AD", "AE", "a  b", "a\tb", "ż", "&<>\"'",
};

// The lengths the set's length facets allow and one more.
constexpr std::array kLengths = {0, 1, 2, 3, 8, 9, 10, 11, 36, 37, 50, 51, 56, 57, 65, 66, 81, 82, 240, 241, 256, 257, 512, 513};

// A text of `length` characters: ASCII, two-byte letters, or padded and spaced as a token collapses.
std::string text_of_length(int length, std::uint64_t style) {
    // The length counts characters, not bytes: with style 1, a length of 3 gives 6 bytes.
    std::string text;
    for (int i = 0; i < length; ++i) {
        if (style % 3 == 1) {
            text += "\xC5\xBC";  // ż
        } else if (style % 3 == 2 && i % 5 == 4 && i + 1 < length) {
            // The last position is kept for a letter, since trailing spaces would be trimmed and
            // not collapsed to one. For length 10 the gap falls at i = 4 only; i = 9 takes 'j'.
            text += "  ";  // collapses to one space
        } else {
            text += static_cast<char>('a' + i % 26);
        }
    }
    // The outer whitespace disappears on collapsing, so the collapsed text has exactly `length`
    // characters although the raw one is longer.
    return style % 3 == 2 ? "\t" + text + " \n" : text;
}

// Each entry holds a namespace URI, a local name and a value; a null URI means an attribute in no
// namespace. A colon in the value makes mutate bind the prefixes xsd, etd and tns as well, but not
// "nope".
constexpr std::array kAttributes = {
    std::array<const char*, 3>{nullptr, "foo", "1"},
    std::array<const char*, 3>{kXsi, "nil", "true"},
    std::array<const char*, 3>{kXsi, "nil", "false"},
    std::array<const char*, 3>{kXsi, "schemaLocation", "a b"},
    std::array<const char*, 3>{kXsi, "noNamespaceSchemaLocation", "x"},
    std::array<const char*, 3>{kXsi, "foo", "1"},
    std::array<const char*, 3>{kXsi, "type", "tns:TZnakowyJPK"},
    std::array<const char*, 3>{kXsi, "type", "tns:TKwotowy"},
    std::array<const char*, 3>{kXsi, "type", "tns:TNaglowek"},
    std::array<const char*, 3>{kXsi, "type", "etd:TKodKrajuWydania"},
    std::array<const char*, 3>{kXsi, "type", "etd:TData"},
    std::array<const char*, 3>{kXsi, "type", "etd:TNrBudynku"},
    std::array<const char*, 3>{kXsi, "type", "etd:TZnakowy"},
    std::array<const char*, 3>{kXsi, "type", "xsd:string"},
    std::array<const char*, 3>{kXsi, "type", "TZnakowyJPK"},
    std::array<const char*, 3>{kXsi, "type", "nope:TZnakowyJPK"},
    std::array<const char*, 3>{nullptr, "kodSystemowy", "JPK_KR_PD (1)"},
    std::array<const char*, 3>{nullptr, "kodSystemowy", "JPK_KR_PD  (1)"},
    std::array<const char*, 3>{nullptr, "wersjaSchemy", "1-1"},
    std::array<const char*, 3>{nullptr, "wersjaSchemy", " 1-1"},
    std::array<const char*, 3>{"http://www.w3.org/XML/1998/namespace", "lang", "pl"},
    std::array<const char*, 3>{"http://jpk.mf.gov.pl/wzor/2024/09/04/09041/", "kodSystemowy", "JPK_KR_PD (1)"},
};

// The first two entries must keep their places: mutate binds tns to entry 0 and etd to entry 1.
constexpr std::array kNamespaces = {
    "http://jpk.mf.gov.pl/wzor/2024/09/04/09041/",
    "http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/01/05/eD/DefinicjeTypy/",
    "http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/01/05/eD/KodyUrzedowSkarbowych/",
    "urn:other",
    "",
};

struct DocFree {
    void operator()(xmlDoc* doc) const noexcept { xmlFreeDoc(doc); }
};

// Gathers elements in document order, parents before their children, including the siblings that
// follow the starting node. Recursion goes as deep as the elements nest.
void collect(xmlNode* node, std::vector<xmlNode*>& into) {
    for (; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE) {
            into.push_back(node);
            collect(node->children, into);
        }
    }
}

// True as well for an empty element or one holding only text, comments or CDATA, whose content can
// be replaced without losing child elements.
bool is_leaf(const xmlNode* node) {
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) return false;
    }
    return true;
}

// Steps over the whitespace text between records, so a swap exchanges two elements rather than an
// element and its indentation.
xmlNode* next_element(xmlNode* node) {
    for (node = node->next; node != nullptr && node->type != XML_ELEMENT_NODE; node = node->next) {
    }
    return node;
}

// Makes one small edit at a random byte. For "2024-01-01" and at = 4, case 0 gives "202401-01" and
// case 1 gives "2024--01-01". The value can also come back unchanged, as when case 5 writes a 9
// over a 9.
std::string near_miss(const std::string& value, std::mt19937_64& random) {
    // Without this the modulo below would divide by zero.
    if (value.empty()) return "x";
    std::string changed = value;
    const std::size_t at = random() % value.size();
    switch (random() % 8) {
    case 0: changed.erase(at, 1); break;
    case 1: changed.insert(at, 1, changed[at]); break;
    // 'P' (0x50) becomes 'p' (0x70), while '1' (0x31) becomes 0x11, which XML 1.0 does not allow,
    // so a mutant need not be well-formed.
    case 2: changed[at] = static_cast<char>(changed[at] ^ 0x20); break;  // letter case, digit into control or sign
    case 3: changed.insert(0, 1, ' '); break;
    case 4: changed += " "; break;
    case 5: changed[at] = '9'; break;
    case 6: changed += "0"; break;
    default: changed.insert(at, 1, '\t'); break;
    }
    return changed;
}

void set_text(xmlNode* node, const std::string& text) {
    while (node->children != nullptr) {
        // Unlinking moves node->children on to the next child, so the head is read again in each
        // round. xmlFreeNode does not unlink, hence the order of the two calls.
        xmlNode* child = node->children;
        xmlUnlinkNode(child);
        xmlFreeNode(child);
    }
    // The text is stored raw; characters such as & and < are escaped when the tree is written out.
    xmlAddChild(node, xmlNewTextLen(reinterpret_cast<const xmlChar*>(text.data()), static_cast<int>(text.size())));
}

void mutate(xmlDoc* doc, std::mt19937_64& random) {
    std::vector<xmlNode*> nodes;
    collect(xmlDocGetRootElement(doc), nodes);
    if (nodes.empty()) return;
    xmlNode* node = nodes[random() % nodes.size()];
    // Drawn for every edit though only cases 3 and 4 use it, and it may be the same element as
    // `node`.
    xmlNode* other = nodes[random() % nodes.size()];
    const bool is_root = node == xmlDocGetRootElement(doc);
    // Cases 8 and 9 share one body, which gives boundary values twice the weight of another edit;
    // a draw of 12 goes to the default.
    switch (random() % 13) {
    case 0:  // deleted
        // Removing the root would leave a document without elements and nothing for the next edit
        // to choose.
        if (!is_root) {
            xmlUnlinkNode(node);
            xmlFreeNode(node);
        }
        break;
    case 1:  // duplicated
        // The 1 asks for a deep copy with attributes and children. The root is left out because a
        // document can have only one.
        if (!is_root) xmlAddNextSibling(node, xmlDocCopyNode(node, doc, 1));
        break;
    case 2:  // swapped with the next element
        if (xmlNode* next = next_element(node); next != nullptr) {
            xmlUnlinkNode(next);
            xmlAddPrevSibling(node, next);
        }
        break;
    case 3:  // moved beside another element
        // A place beside the root would be outside it, giving the document a second top-level
        // element.
        if (!is_root && other != xmlDocGetRootElement(doc) && other != node) {
            bool inside = false;
            // Climbs from `other` through its ancestors. If `node` is among them, the move would
            // hang it inside its own subtree and cut both off from the document.
            for (xmlNode* up = other; up != nullptr; up = up->parent) inside = inside || up == node;
            if (!inside) {
                xmlUnlinkNode(node);
                if (random() % 2) xmlAddNextSibling(other, node); else xmlAddPrevSibling(other, node);
            }
        }
        break;
    case 4:  // renamed after another element
        // Only the local name changes; namespace, attributes and content stay.
        xmlNodeSetName(node, other->name);
        break;
    case 5: {  // put in another namespace
        const char* uri = kNamespaces[random() % kNamespaces.size()];
        // An empty entry only clears the pointer in the tree. The element is then written without
        // a prefix, so a default namespace in scope applies to it when the text is parsed again.
        if (*uri == 0) {
            node->ns = nullptr;
        } else {
            // A declaration already in scope is reused, and "m" is declared here only when there
            // is none. Child elements keep their own namespaces.
            xmlNs* ns = xmlSearchNsByHref(doc, node, reinterpret_cast<const xmlChar*>(uri));
            if (ns == nullptr) ns = xmlNewNs(node, reinterpret_cast<const xmlChar*>(uri), reinterpret_cast<const xmlChar*>("m"));
            node->ns = ns;
        }
        break;
    }
    case 6: {  // attribute added
        const auto& a = kAttributes[random() % kAttributes.size()];
        xmlNs* ns = nullptr;
        if (a[0] != nullptr) {
            ns = xmlSearchNsByHref(doc, node, reinterpret_cast<const xmlChar*>(a[0]));
            if (ns == nullptr) {
                // The views compare the characters; comparing the pointers would depend on where
                // the literals are stored.
                const char* prefix = std::string_view(a[0]) == kXsi ? "xsi" : "q";
                ns = xmlNewNs(node, reinterpret_cast<const xmlChar*>(a[0]), reinterpret_cast<const xmlChar*>(prefix));
            }
        }
        // An attribute with the same name and namespace gets the new value instead of a duplicate.
        xmlSetNsProp(node, ns, reinterpret_cast<const xmlChar*>(a[1]), reinterpret_cast<const xmlChar*>(a[2]));
        if (std::string_view(a[2]).find(':') != std::string_view::npos) {
            // The prefixes xsi:type values use, bound where the value is read.
            xmlNewNs(node, reinterpret_cast<const xmlChar*>("http://www.w3.org/2001/XMLSchema"), reinterpret_cast<const xmlChar*>("xsd"));
            // Looked up by prefix, not by URI, because the type name is resolved through its
            // prefix; an existing binding is left alone.
            if (xmlSearchNs(doc, node, reinterpret_cast<const xmlChar*>("etd")) == nullptr)
                xmlNewNs(node, reinterpret_cast<const xmlChar*>(kNamespaces[1]), reinterpret_cast<const xmlChar*>("etd"));
            if (xmlSearchNs(doc, node, reinterpret_cast<const xmlChar*>("tns")) == nullptr)
                xmlNewNs(node, reinterpret_cast<const xmlChar*>(kNamespaces[0]), reinterpret_cast<const xmlChar*>("tns"));
        }
        break;
    }
    case 7:  // attributes removed
        // Takes only the first attribute. Namespace declarations are kept in a separate list and
        // stay.
        if (node->properties != nullptr) xmlRemoveProp(node->properties);
        break;
    case 8:
    case 9: {  // a boundary value
        // The last element in document order cannot have child elements, since they would follow
        // it in the list, so this fallback is a leaf.
        if (!is_leaf(node)) node = nodes.back();
        set_text(node, kValues[random() % kValues.size()]);
        break;
    }
    case 11: {  // a text at a length boundary
        if (!is_leaf(node)) node = nodes.back();
        set_text(node, text_of_length(kLengths[random() % kLengths.size()], random()));
        break;
    }
    case 10: {  // a near miss of the value there
        // The content of an inner element is the joined text of all its descendants, and writing
        // that back would destroy them.
        if (!is_leaf(node)) break;
        xmlChar* content = xmlNodeGetContent(node);
        // Copied before xmlFree, because xmlNodeGetContent returns a buffer that the caller owns.
        std::string value = content != nullptr ? reinterpret_cast<const char*>(content) : "";
        xmlFree(content);
        set_text(node, near_miss(value, random));
        break;
    }
    default: {  // text, a comment or a CDATA section where it may or may not belong
        const auto choice = random() % 3;
        xmlNode* added = choice == 0 ? xmlNewText(reinterpret_cast<const xmlChar*>(random() % 2 ? "x" : " \n"))
                         : choice == 1 ? xmlNewComment(reinterpret_cast<const xmlChar*>("c"))
                                       : xmlNewCDataBlock(doc, reinterpret_cast<const xmlChar*>(random() % 2 ? "1" : " "), 1);
        // Linking hands the new node to the tree. libxml2 may merge added text into a neighbouring
        // text node and free the added one, so `added` must not be used afterwards.
        if (node->children != nullptr && random() % 2) xmlAddPrevSibling(node->children, added); else xmlAddChild(node, added);
        break;
    }
    }
}

}  // namespace

std::string jpk_mutant(std::string_view document, std::uint64_t index) {
    // No option drops blank text, so the source's indentation stays in the tree as text nodes.
    std::unique_ptr<xmlDoc, DocFree> doc(
        xmlReadMemory(document.data(), static_cast<int>(document.size()), "mutant.xml", nullptr, XML_PARSE_NONET));
    // Input that does not parse comes back as it was, without any edit.
    if (!doc) return std::string(document);
    // Index 0 gives seed 1. The product wraps modulo 2^64, and as the factor is odd, different
    // indices still give different seeds.
    std::mt19937_64 random(index * 0x9E3779B97F4A7C15ULL + 1);
    const int changes = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < changes; ++i) mutate(doc.get(), random);
    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc.get(), &bytes, &size, "UTF-8");
    // The dump's buffer belongs to the caller, so it is copied by its size and then released with
    // xmlFree.
    std::string result(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    xmlFree(bytes);
    return result;
}

}  // namespace veltrona::testing
