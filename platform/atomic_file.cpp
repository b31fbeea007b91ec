#include "platform/atomic_file.h"

#include "platform/errors.h"
#include "platform/file_sync.h"
#include "platform/leftovers.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <utility>

namespace veltrona::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t BUFFER_SIZE = 1 << 17;
constexpr std::string_view TEMP_SUFFIX = ".tmp";

void create_folders(const fs::path& folder) {
    if (folder.empty()) return;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) throw FileError(error.value(), folder);
}

}  // namespace

FileError::FileError(int error_number, const std::filesystem::path& path)
    : std::system_error(error_number, std::generic_category()), text_(os_error_text(error_number, path)) {}

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target) : target_(std::move(target)) {
    fs::path folder = target_.parent_path();
    create_folders(folder);
    fs::path where = folder.empty() ? fs::path(".") : folder;
    remove_leftovers(where, "." + target_.stem().string() + "-", TEMP_SUFFIX);
#ifdef O_TMPFILE
    fd_ = ::open(where.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) throw FileError(errno, where);
#endif
    if (fd_ < 0) {
        std::string pattern = temp_pattern();
        fd_ = ::mkostemps(pattern.data(), static_cast<int>(TEMP_SUFFIX.size()), O_CLOEXEC);
        if (fd_ < 0) throw FileError(errno, pattern);
        temp_ = pattern;
    }
    mark_own_temporary(fd_);
    buffer_.reserve(BUFFER_SIZE);
}

std::string AtomicFileWriter::temp_pattern() const {
    return (target_.parent_path() / ("." + target_.stem().string() + "-XXXXXX" + std::string(TEMP_SUFFIX))).string();
}

std::filesystem::path link_unnamed_file(int fd, const std::string& pattern, const std::filesystem::path& named_in_errors) {
    std::random_device random;
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string source = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = pattern;
        auto x = name.rfind("XXXXXX");
        for (std::size_t i = 0; i < 6; ++i) name[x + i] = kLetters[random() % (sizeof kLetters - 1)];
        if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return name;
        if (errno != EEXIST) throw FileError(errno, named_in_errors);
    }
    throw FileError(EEXIST, named_in_errors);
}

void AtomicFileWriter::name_temporary() {
    // Links the unnamed file under a fresh temporary name beside the target.
    temp_ = link_unnamed_file(fd_, temp_pattern(), target_);
}

AtomicFileWriter::~AtomicFileWriter() {
    if (!committed_) discard();
}

void AtomicFileWriter::write(std::string_view bytes) {
    if (buffer_.size() + bytes.size() > BUFFER_SIZE) flush();
    if (bytes.size() >= BUFFER_SIZE) {
        buffer_.assign(bytes);
        flush();
    } else {
        buffer_.append(bytes);
    }
}

void AtomicFileWriter::flush() {
    std::string_view pending = buffer_;
    while (!pending.empty()) {
        ssize_t written = ::write(fd_, pending.data(), pending.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw FileError(errno, temp_.empty() ? target_ : temp_);
        }
        pending.remove_prefix(static_cast<std::size_t>(written));
    }
    buffer_.clear();
}

void AtomicFileWriter::commit() {
    flush();
    if (::fsync(fd_) != 0) throw FileError(errno, target_);
    if (temp_.empty()) name_temporary();
    if (::rename(temp_.c_str(), target_.c_str()) != 0) throw FileError(errno, target_);
    committed_ = true;
    // Closed only now: until the rename the open descriptor marks the named temporary file
    // as in use. The bytes are on disk already, so closing cannot lose them.
    ::close(std::exchange(fd_, -1));
    sync_folder(target_.parent_path());
}

void AtomicFileWriter::discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());  // may already be gone
}

}  // namespace veltrona::platform
