#pragma once
// Helpers shared by the fuzzers: a scratch folder per run and splitting one input into parts.

#include "platform/xml.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace veltrona::fuzz {

// A new, empty folder "veltrona-fuzz-XXXXXX" in the system's temporary folder, removed with
// its content when the object goes away, so that no run leaves files for the next one.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Writes the bytes to a file of the folder and returns its path. Aborts on failure:
    // a fuzzer that cannot write its input has nothing to test.
    std::filesystem::path write(const std::string& name, std::string_view bytes) const;

private:
    std::filesystem::path path_;
};

// The bytes libFuzzer passes, as text.
inline std::string_view input_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The parts between occurrences of `separator`, in order; one part when it does not occur.
std::vector<std::string_view> split(std::string_view text, std::string_view separator);

// Ends the process with a message: a property the code under test promises did not hold.
[[noreturn]] void fail(const std::string& message);

// The official schema shipped with the program, its main file and the set compiled once for the
// whole run, as the program does for a batch of files.
const std::filesystem::path& official_schema_path();
const platform::CompiledSchema& official_schema();

}  // namespace veltrona::fuzz
