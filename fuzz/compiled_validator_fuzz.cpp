// Arbitrary bytes as a JPK file, judged by the compiled validator and by libxml2's XSD validator
// with the official schema: a document the two judge differently aborts the run.
#include "core/compiled_validation_run.h"
#include "fuzz_support.h"
#include "platform/xml.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using veltrona::fuzz::official_schema;

void ignore_error(void*, xmlError*) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    official_schema();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view document(reinterpret_cast<const char*>(data), size);
    auto parsed = veltrona::platform::parse_xml_memory(document);
    if (!parsed.document) {
        return 0;  // not well-formed, or refused before any validation: nothing to compare
    }
    auto context = official_schema().new_validation_context();
    xmlSchemaSetValidStructuredErrors(context.get(), ignore_error, nullptr);
    const bool libxml2_valid = xmlSchemaValidateDoc(context.get(), parsed.document.get()) == 0;
    const bool compiled_valid = veltrona::core::compiled_schema_accepts(document);
    if (libxml2_valid != compiled_valid) {
        std::fprintf(stderr, "verdicts differ: libxml2 %s, compiled validator %s\n", libxml2_valid ? "valid" : "invalid",
                     compiled_valid ? "valid" : "invalid");
        std::abort();
    }
    return 0;
}
