#pragma once
// The terminal program: choosing the mode and running one validation of many files.

#include "schema_setup/schema_bundle.h"
#include "schema_setup/schema_fetch.h"
#include "validator/arguments.h"

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace veltrona::validator {

// Parses the arguments (without the program name) and runs; returns the exit status.
int main_entry(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// A terminal validation with parsed options; returns the exit status. `fetch` obtains
// schema files for the download; empty means verified HTTPS to the official hosts. When the
// automatic download fails, the official set in `bundled_schema` is installed instead.
int cli(const CliOptions& options, std::ostream& out, std::ostream& err, const schema_setup::SchemaFetch& fetch = {},
        const std::filesystem::path& bundled_schema = schema_setup::bundled_schema_folder());

// A folder under --folder that could not be read, or not to its end.
struct UnreadFolder {
    std::filesystem::path folder;
    std::error_code error;
};

struct CollectedFiles {
    // Named by --xml, then found through each --folder in the order given: absolute,
    // normalised, without repeats.
    std::vector<std::filesystem::path> files;
    // Absolute and normalised, sorted within each --folder, the folders in the order given.
    std::vector<UnreadFolder> unread_folders;
    // The first --folder that is not an existing folder; nothing else is filled then.
    std::optional<std::string> missing_folder;
};

// The XML files named by --xml and found through every --folder, and the folders that could
// not be read.
CollectedFiles collect_xml_files(const CliOptions& options);

}  // namespace veltrona::validator
