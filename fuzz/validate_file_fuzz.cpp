// Arbitrary bytes as a JPK file, validated without a schema, then reported.
#include "fuzz_support.h"
#include "validate_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    veltrona::fuzz::validate_and_report(veltrona::fuzz::input_text(data, size), std::nullopt, nullptr);
    return 0;
}
