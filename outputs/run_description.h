#pragma once
// What a run's outputs say of the run beside its files: when it started and the schema used.

#include "model/cross_file_result.h"
#include "model/schema_origin.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veltrona::outputs {

struct RunDescription {
    std::chrono::system_clock::time_point started;
    std::optional<std::filesystem::path> schema;  // none: validated without a schema
    std::string schema_sha256;
    std::string schema_set_sha256;  // empty: not known (a schema the user named)
    std::optional<model::SchemaOrigin> schema_origin;  // none: a schema the user named
    // Checks that compared the files with each other; written after the files when any.
    const std::vector<model::CrossFileResult>* cross_file = nullptr;
};

}  // namespace veltrona::outputs
