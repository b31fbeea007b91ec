/*
 * Turns the schema validator's entries into findings, taking the wording, account, path and value
 * from the xsd_messages functions.
 */
#include "core/schema_findings.h"

#include "core/xsd_messages.h"

namespace veltrona::core {

void add_schema_finding(const platform::XmlError& entry, const xmlNode* element, model::FileResult& result) {
    auto [account_number, account_name] = xsd_account_identity(element);
    // Stays optional so that "no value known" differs from an empty value; only a known one is
    // shortened for display, to 300 code points.
    std::optional<std::string> value = xsd_invalid_value(entry, element);
    result.add(model::finding::NIEZGODNE_Z_XSD, friendly_xsd_error(entry, element),
               {.line = entry.line,
                .column = entry.column,
                .path = entry.path,
                .local_path = entry.local_path,
                .technical = entry.message,
                .account_number = std::move(account_number),
                .account_name = std::move(account_name),
                .field_path = xsd_readable_path(entry, element),
                .field_value = value ? std::optional(xsd_display_value(*value, 300)) : std::nullopt});
}

// Joins all messages into one finding, separated by spaces, since they describe a failed validator
// and not single faults of the file.
void add_schema_failure(const std::vector<std::string>& messages, model::FileResult& result) {
    std::string text = "Walidator XSD zakonczyl prace bledem wewnetrznym.";
    for (const auto& message : messages) text += " " + message;
    result.add(model::finding::BLAD_WALIDACJI, text);
}

void add_schema_finding_without_entry(model::FileResult& result) {
    result.add(model::finding::NIEZGODNE_Z_XSD, "Plik nie jest zgodny ze schematem XSD (brak opisu biblioteki walidacyjnej).");
}

}  // namespace veltrona::core
