#pragma once
// The compiled validator (core/compiled_validator) fed with libxml2's SAX2 events, as the
// streamed reading hands them over: the fast verdict on a document of the official schema.

#include "core/compiled_validator.h"
#include "platform/xml_stream.h"

#include <string>
#include <string_view>
#include <vector>

namespace veltrona::core {

class CompiledStreamJudge final : public platform::XmlStreamJudge {
public:
    void start_element(const xmlChar* local_name, const xmlChar* uri, int namespace_count, const xmlChar** namespaces,
                       int attribute_count, const xmlChar** attributes) override;
    void characters(std::string_view text) override { validator_.characters(text); }
    void end_element() override {
        --depth_;
        validator_.end_element();
    }
    bool finish() override { return validator_.finish(); }
    bool rejected() const override { return validator_.rejected(); }

private:
    CompiledValidator validator_;
    std::vector<CompiledValidator::Attribute> attributes_;
    std::vector<CompiledValidator::NamespaceDeclaration> declarations_;
    std::string decoded_;  // attribute values with "&#38;" turned back into "&"
    std::vector<std::size_t> decoded_ends_;
    std::vector<int> decoded_slots_;
    // The namespace of the element before, by libxml2's interned address, which names one
    // text only within one document.
    const xmlChar* last_uri_ = nullptr;
    std::string_view last_uri_view_;
    int depth_ = 0;
};

}  // namespace veltrona::core
