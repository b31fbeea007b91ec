#include "pipeline/document_facts.h"

namespace veltrona::pipeline {

void DocumentFacts::root(model::Element root) {
    // Name, namespace and attributes; the children come as the header records do.
    copies_.clear();
    copies_.append_copy(nullptr, platform::XmlElement(root));
    if (root.first_child()) {
        // A root handed over with children (the kept root of a reading that broke off)
        // gives only itself; its header records come one by one.
        copies_.truncate(1);
    }
}

bool DocumentFacts::is_container(model::Element element) {
    return model::localname(element) == "ZOiS";
}

void DocumentFacts::record(model::Element record) {
    if (record.parent().is_top()) {
        const std::string_view name = model::localname(record);
        bool* seen = name == "Naglowek" ? &naglowek_ : name == "Podmiot1" ? &podmiot_ : nullptr;
        if (seen != nullptr && !*seen) {
            *seen = true;
            copies_.append_copy(copies_.top(), record);
        }
    }
    model::for_each_element(record, [&](model::Element element) { off_balance_.note(element); });
}

}  // namespace veltrona::pipeline
