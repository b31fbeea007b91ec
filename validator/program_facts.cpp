/*
 * Prints facts about the program to a stream the caller passes: version lines as plain text,
 * finding codes as JSON.
 */
#include "validator/program_facts.h"

#include "finding_codes.h"
#include "model/constants.h"
#include "model/result.h"
#include "schema_setup/schema_bundle.h"

#include <ostream>

namespace veltrona::validator {

void print_version(std::ostream& out) {
    out << "veltrona " << model::APP_VERSION << "\n"
        << "Wbudowany schemat: " << model::SCHEMA_VERSION << "\n"
        << "SHA-256 wbudowanego zestawu: " << schema_setup::bundled_schema_set_sha256() << "\n";
}

void print_finding_codes(std::ostream& out) {
    model::Json codes = model::Json::array();
    // Rows keep the catalogue's order, and each becomes an object with four named fields; dump(2)
    // indents by two spaces.
    for (const model::CatalogueRow& row : model::FINDINGS_CATALOGUE) {
        codes.push_back(
            {{"code", row.code}, {"level", row.level}, {"category", row.category}, {"explanation", row.explanation}});
    }
    out << codes.dump(2) << "\n";
}

}  // namespace veltrona::validator
