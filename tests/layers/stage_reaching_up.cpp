// Built as a piece of the accounting audit: a check that reaches for the pipeline above it.
// The layers' include roots keep the pipeline's headers out of its sight, so this must not build.
#include "model/result.h"
#include "pipeline/pipeline.h"

namespace veltrona::accounting {

model::FileResult reach_up(const std::filesystem::path& path) { return pipeline::validate_file(path, std::nullopt); }

}  // namespace veltrona::accounting
