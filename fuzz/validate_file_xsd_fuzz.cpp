// Arbitrary bytes as a JPK file, validated against the official schema (compiled once for
// the whole run, as the program does for a batch of files), then reported.
#include "fuzz_support.h"
#include "validate_run.h"

namespace {

using veltrona::fuzz::official_schema;
using veltrona::fuzz::official_schema_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    official_schema();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    veltrona::fuzz::validate_and_report(veltrona::fuzz::input_text(data, size), official_schema_path(), &official_schema());
    return 0;
}
