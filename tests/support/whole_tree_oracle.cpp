#include "support/whole_tree_oracle.h"

#include "accounting/audit.h"
#include "core/business_checks.h"
#include "core/root_check.h"
#include "core/schema_findings.h"
#include "core/xsd_messages.h"
#include "extra_checks/extra_checks.h"
#include "pipeline/pipeline.h"
#include "pipeline/stage_guard.h"
#include "platform/xml_reading.h"
#include "support/tree_lookup.h"

#include <libxml/xmlschemas.h>

namespace veltrona::testing {
namespace {

using model::FileResult;

// A document that a whole tree holds at once is small in the tests: libxml2's own node
// paths, asked per entry, are fast enough here.
void validate_tree(const platform::CompiledSchema& schema, xmlDoc& document, FileResult& result) {
    const TreeValidation validation = validate_whole_tree(schema, document);
    // A negative outcome says nothing about the document itself, so the messages go in together as
    // one failure instead of as findings on elements. The list is empty when no validation context
    // could be made.
    if (validation.outcome < 0) {
        result.xsd_valid = false;
        std::vector<std::string> messages;
        for (const auto& entry : validation.errors) messages.push_back(entry.message);
        core::add_schema_failure(messages, result);
        return;
    }
    result.xsd_valid = validation.outcome == 0;
    if (validation.outcome == 0) return;
    // An invalid outcome with an empty log would pass through the loop below without adding
    // anything, leaving the file invalid with no finding to say so.
    if (validation.errors.empty()) {
        core::add_schema_finding_without_entry(result);
        return;
    }
    for (std::size_t i = 0; i < validation.errors.size(); ++i) {
        const platform::XmlError& entry = validation.errors[i];
        const xmlNode* element = validation.elements[i];
        // The element recorded during validation is preferred; the search by path or line is only
        // for entries where the callback stored null.
        core::add_schema_finding(entry, element != nullptr ? element : xsd_element(&document, entry), result);
    }
}

}  // namespace

TreeValidation validate_whole_tree(const platform::CompiledSchema& schema, xmlDoc& document) {
    TreeValidation validation;
    platform::CompiledSchema::ValidationContext context = schema.new_validation_context();
    if (!context) {
        validation.outcome = -1;
        return validation;
    }
    xmlSchemaSetValidStructuredErrors(
        context.get(),
        [](void* data, xmlError* error) {
            if (error == nullptr) return;
            auto& into = *static_cast<TreeValidation*>(data);
            // An entry about an attribute or a text is one about its element, as libxml2
            // itself reports it when it has to find a file name.
            xmlError entry = *error;
            // The entry is a shallow copy, so pointing its node at the element leaves libxml2's
            // own error unchanged.
            auto* node = static_cast<xmlNode*>(entry.node);
            for (int up = 0; up < 10 && node != nullptr && node->type != XML_ELEMENT_NODE; ++up) node = node->parent;
            if (node != nullptr && node->type == XML_ELEMENT_NODE) entry.node = node;
            // Both vectors grow on each reported entry, with null where no element was found, so
            // that index i means the same entry in both. The element pointers belong to the
            // document and must not outlive it.
            into.errors.push_back(platform::to_xml_error(entry));
            into.elements.push_back(node != nullptr && node->type == XML_ELEMENT_NODE ? node : nullptr);
        },
        &validation);
    // The streamed validation names the file; without a name libxml2 would search XInclude
    // marks among earlier siblings for one.
    xmlSchemaValidateSetFilename(context.get(), document.URL != nullptr ? reinterpret_cast<const char*>(document.URL) : "dokument");
    // The handler and the file name must be set before this call, because the handler runs inside
    // it and writes to the local validation.
    validation.outcome = xmlSchemaValidateDoc(context.get(), &document);
    return validation;
}

FileResult validate_file_whole_tree(const std::filesystem::path& xml_path,
                                    const std::optional<std::filesystem::path>& xsd_path,
                                    const platform::CompiledSchema* schema,
                                    const accounting::AccountingOptions* accounting_options) {
    pipeline::PreparedFile prepared = pipeline::prepare_file(xml_path, xsd_path, schema);
    FileResult& result = prepared.result;
    if (prepared.done) return std::move(result);
    const platform::CompiledSchema* active = prepared.schema();

    auto parsed = platform::parse_xml_file(xml_path);
    if (!parsed.document && parsed.declares_dtd) {
        pipeline::report_dtd(result);
        return std::move(result);
    }
    if (!parsed.document) {
        pipeline::report_parse_failure(parsed.errors, parsed.failure, result);
        result.xsd_valid = false;
        return std::move(result);
    }
    xmlDoc& document = *parsed.document;
    if (platform::has_dtd(&document)) {
        pipeline::report_dtd(result);
        return std::move(result);
    }
    result.xml_valid = true;

    // The checks read the whole tree in the compact form the streamed reading hands over.
    const platform::XmlTreeCopy whole(xmlDocGetRootElement(&document));
    const model::Element root = whole.top();
    core::check_root(root, result);
    if (active != nullptr) validate_tree(*active, document, result);

    pipeline::StageGuard(pipeline::BUSINESS_STAGE).run(result, [&] { core::check_business(root, result); });
    pipeline::StageGuard(pipeline::AUDIT_STAGE).run(result, [&] {
        accounting::run_accounting_audit(root, result, accounting_options);
    });
    pipeline::StageGuard(pipeline::EXTRA_STAGE).run(result, [&] {
        extra_checks::check_extra_xml(root, result, core::valid_polish_nip);
    });
    return std::move(result);
}

}  // namespace veltrona::testing
