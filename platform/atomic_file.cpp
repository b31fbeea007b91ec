#include "platform/atomic_file.h"

#include "platform/errors.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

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

// Syncs a folder so that a rename in it survives a crash; a failure only loses durability.
void sync_folder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

FileError::FileError(int error_number, const std::filesystem::path& path)
    : std::system_error(error_number, std::generic_category()), text_(os_error_text(error_number, path)) {}

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target) : target_(std::move(target)) {
    fs::path folder = target_.parent_path();
    create_folders(folder);
    std::string pattern = (folder / ("." + target_.stem().string() + "-XXXXXX" + std::string(TEMP_SUFFIX))).string();
    fd_ = ::mkostemps(pattern.data(), static_cast<int>(TEMP_SUFFIX.size()), O_CLOEXEC);
    if (fd_ < 0) throw FileError(errno, pattern);
    temp_ = pattern;
    buffer_.reserve(BUFFER_SIZE);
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
            throw FileError(errno, temp_);
        }
        pending.remove_prefix(static_cast<std::size_t>(written));
    }
    buffer_.clear();
}

void AtomicFileWriter::commit() {
    flush();
    if (::fsync(fd_) != 0) throw FileError(errno, temp_);
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw FileError(errno, temp_);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) throw FileError(errno, target_);
    committed_ = true;
    sync_folder(target_.parent_path());
}

void AtomicFileWriter::discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());  // may already be gone
}

}  // namespace veltrona::platform
