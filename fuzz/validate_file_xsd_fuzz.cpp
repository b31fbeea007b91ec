// Arbitrary bytes as a JPK file, validated against the official schema (compiled once for
// the whole run, as the program does for a batch of files), then reported.
#include "fuzz_support.h"
#include "pipeline/schema.h"
#include "validate_run.h"

namespace {

const std::filesystem::path kSchemaPath =
    std::filesystem::path(VELTRONA_SCHEMA_DIR) / "local" / "Schemat_JPK_KR_PD(1)_v1-1.xsd";

const veltrona::platform::CompiledSchema& official_schema() {
    static const veltrona::platform::CompiledSchema schema = veltrona::core::compile_schema(kSchemaPath);
    return schema;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    official_schema();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    veltrona::fuzz::validate_and_report(veltrona::fuzz::input_text(data, size), kSchemaPath, &official_schema());
    return 0;
}
