/*
 * Builds a ZIP of an exact size by writing one trial archive to measure the bytes around the
 * content, then a second with the content adjusted.
 */
#include "support/zip_fixture.h"

#include "support/files.h"

#include <zip.h>

#include <random>
#include <stdexcept>

namespace veltrona::testing {
namespace {

std::string random_bytes(std::size_t size) {
    // The fixed seed gives the same bytes on each call, so a test's archive does not change
    // between runs.
    std::mt19937 generator(7);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator() & 0xff);
    return bytes;
}

}  // namespace

std::string zip_of_size(std::size_t size) {
    TempFolder folder;
    auto build = [&](std::size_t content_size) {
        auto path = folder.path() / "a.zip";
        std::string content = random_bytes(content_size);
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        // The last argument 0 leaves the buffer with the caller; libzip reads it in zip_close, so
        // content must live until then.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        zip_int64_t index = zip_file_add(archive, "dane.bin", source, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
        return read_text(path);
    };
    std::string first = build(size / 2);
    std::size_t overhead = first.size() - size / 2;
    // For 600000 the trial holds 300000 content bytes, and whatever its file has beyond that is
    // the overhead to subtract. This works because a stored entry under the same name costs the
    // same at both lengths. The size must be larger than the overhead.
    std::string archive = build(size - overhead);
    if (archive.size() != size) throw std::runtime_error("ZIP of the wrong size");
    return archive;
}

}  // namespace veltrona::testing
