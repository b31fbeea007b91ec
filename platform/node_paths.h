#pragma once
// libxml2's node paths ("/tns:JPK/tns:Dziennik[3]/tns:D_6") of many elements of one tree.
// libxml2 counts an element's siblings anew for every path, so a path costs as much as the
// element's siblings; here each parent's children are counted once, so that thousands of
// schema errors among a hundred thousand records take time in proportion to their number.

#include <libxml/tree.h>

#include <string>
#include <unordered_map>

namespace veltrona::platform {

class NodePaths {
public:
    // The same text as xmlGetNodePath(node); nodes other than elements, and elements under
    // very long names, are left to libxml2 itself.
    std::string of(const xmlNode* node);

private:
    // The index libxml2 writes after each element child: its position among the siblings
    // it is counted with, or 0 when it has none.
    using Indices = std::unordered_map<const xmlNode*, int>;
    const Indices& indices_of_children(const xmlNode* parent);

    std::unordered_map<const xmlNode*, Indices> parents_;
};

}  // namespace veltrona::platform
