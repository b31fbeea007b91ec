/*
 * Gives a fuzz run its own temporary folder, cuts one input into pieces and holds the schema
 * compiled once per process. A run writes its input with ScratchFolder::write and passes the
 * returned path on. I/O failures end in fail(), which aborts instead of throwing, so no catch
 * block in a fuzzer can swallow them.
 */
#include "fuzz_support.h"

#include "schema_setup/schema.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace veltrona::fuzz {

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veltrona-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs this writable string, which holds the real
    // name only after the call.
    if (::mkdtemp(pattern.data()) == nullptr) fail("cannot create a scratch folder in " + pattern);
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    // The error_code overload reports a failed removal here instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path ScratchFolder::write(const std::string& name, std::string_view bytes) const {
    auto file_path = path_ / name;
    std::ofstream out(file_path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the test below also sees a write error that appears only
    // then.
    out.close();
    if (!out) fail("cannot write " + file_path.string());
    return file_path;
}

// The parts are views into the caller's buffer, which must outlive them. The separator must not be
// empty, as it would match at 0 forever. "a#b#" split at "#" gives "a", "b" and "".
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    while (true) {
        auto at = text.find(separator);
        if (at == std::string_view::npos) break;
        parts.push_back(text.substr(0, at));
        text.remove_prefix(at + separator.size());
    }
    parts.push_back(text);
    return parts;
}

void fail(const std::string& message) {
    std::fprintf(stderr, "veltrona fuzz: %s\n", message.c_str());
    std::abort();
}

const std::filesystem::path& official_schema_path() {
    static const std::filesystem::path path =
        std::filesystem::path(VELTRONA_SCHEMA_DIR) / "local" / "Schemat_JPK_KR_PD(1)_v1-1.xsd";
    return path;
}

const platform::CompiledSchema& official_schema() {
    static const platform::CompiledSchema schema = schema_setup::compile_schema(official_schema_path());
    return schema;
}

}  // namespace veltrona::fuzz
