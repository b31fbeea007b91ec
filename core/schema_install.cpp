#include "core/schema_install.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace veltrona::core {
namespace {

std::filesystem::path with_suffix(const std::filesystem::path& folder, const char* suffix) {
    return folder.parent_path() / (folder.filename().string() + suffix);
}

}  // namespace

StagingFolder::StagingFolder(const std::filesystem::path& parent) {
    std::string pattern = (parent / "jpk-xsd-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), pattern);
    }
    path_ = pattern;
}

StagingFolder::~StagingFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), path.string());
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            ::close(fd);
            throw std::system_error(error, std::generic_category(), path.string());
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::close(fd) != 0) throw std::system_error(errno, std::generic_category(), path.string());
}

void install_schema_folder(const std::filesystem::path& staging, const std::filesystem::path& cache,
                           const FolderRename& rename) {
    namespace fs = std::filesystem;
    const FolderRename move = rename ? rename : [](const fs::path& from, const fs::path& to) { fs::rename(from, to); };
    const fs::path fresh = with_suffix(cache, "-nowy");
    const fs::path previous = with_suffix(cache, "-poprzedni");

    fs::remove_all(fresh);
    fs::copy(staging, fresh, fs::copy_options::recursive);
    fs::remove_all(previous);
    const bool had_cache = fs::exists(cache);
    if (had_cache) move(cache, previous);
    try {
        move(fresh, cache);
    } catch (...) {
        if (had_cache) move(previous, cache);
        std::error_code ignored;
        fs::remove_all(fresh, ignored);
        throw;
    }
    if (had_cache) fs::remove_all(previous);
}

}  // namespace veltrona::core
