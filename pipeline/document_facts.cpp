/*
 * Copies the root and its first header records into a document of its own, so that they outlast
 * the streamed nodes, and gathers account codes on the way. root() has to run before record(),
 * which knows the root's children by the pointer kept there.
 */
#include "pipeline/document_facts.h"

#include "model/element.h"

#include <new>

namespace veltrona::pipeline {

DocumentFacts::DocumentFacts() : copies_(xmlNewDoc(BAD_CAST "1.0")) {
    if (!copies_) throw std::bad_alloc();
}

void DocumentFacts::root(const xmlNode* root) {
    source_root_ = root;
    // Name, namespaces and attributes; the children come as the header records do.
    header_root_ = xmlDocCopyNode(const_cast<xmlNode*>(root), copies_.get(), 2);
    if (header_root_ == nullptr) throw std::bad_alloc();
    xmlDocSetRootElement(copies_.get(), header_root_);
}

bool DocumentFacts::is_container(const xmlNode* element) {
    return model::localname(element) == "ZOiS";
}

bool DocumentFacts::record(const xmlNode* record) {
    if (record->parent == source_root_) {
        const std::string_view name = model::localname(record);
        xmlNode** slot = name == "Naglowek" ? &naglowek_ : name == "Podmiot1" ? &podmiot_ : nullptr;
        // A filled slot keeps its first copy, so a second Naglowek is passed over.
        if (slot != nullptr && *slot == nullptr) {
            *slot = xmlDocCopyNode(const_cast<xmlNode*>(record), copies_.get(), 1);
            if (*slot == nullptr) throw std::bad_alloc();
            xmlAddChild(header_root_, *slot);
        }
    }
    // Stands outside the parent test, so records inside ZOiS are noted too.
    model::for_each_element(record, [&](const xmlNode* element) { off_balance_.note(element); });
    return false;
}

}  // namespace veltrona::pipeline
