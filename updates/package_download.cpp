#include "updates/package_download.h"

#include "platform/errors.h"
#include "platform/leftovers.h"
#include "platform/sha256_stream.h"
#include "platform/zip_archive.h"
#include "updates/update_settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace veltrona::updates {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kReadSize = 262144;

UpdateCheckError save_failure(int error_number, const fs::path& path) {
    return UpdateCheckError("Nie udało się zapisać ZIP: " + platform::os_error_text(error_number, path));
}

constexpr const char* kPartPrefix = ".walidator-update-";
constexpr const char* kPartSuffix = ".part";

// The package while it arrives: ".walidator-update-{random}.part" beside the destination,
// removed unless it was moved onto the destination. Its descriptor stays open until then,
// marking it as in use, so that a later download removes it only when this process was
// killed before it could (platform/leftovers.h).
class PartFile {
public:
    explicit PartFile(const fs::path& folder) {
        std::string pattern = (folder / (std::string(kPartPrefix) + "XXXXXX" + kPartSuffix)).string();
        fd_ = ::mkostemps(pattern.data(), 5, O_CLOEXEC);
        if (fd_ < 0) throw save_failure(errno, pattern);
        platform::mark_own_temporary(fd_);
        path_ = pattern;
    }
    ~PartFile() {
        if (!moved_) ::unlink(path_.c_str());  // a failure to remove it is ignored
        ::close(fd_);
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    void write(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t written = ::write(fd_, bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR) continue;
                throw save_failure(errno, path_);
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }
    // Every byte on disk before the checks read the file back and the rename makes it final.
    void sync() {
        if (::fsync(fd_) != 0) throw save_failure(errno, path_);
    }
    void move_to(const fs::path& destination) {
        if (::rename(path_.c_str(), destination.c_str()) != 0) throw save_failure(errno, destination);
        moved_ = true;
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
    int fd_ = -1;
    bool moved_ = false;
};

bool is_sha256_form(const std::string& text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

std::string lower_ascii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string status_message(int status) {
    return "Nie udało się pobrać ZIP (HTTP " + std::to_string(status) + ").";
}

[[noreturn]] void rethrow_as_download_error(const platform::HttpsError& failure) {
    using platform::HttpsFailure;
    switch (failure.kind()) {
    case HttpsFailure::http_status:
        throw UpdateCheckError(status_message(failure.status));
    case HttpsFailure::too_large:
        throw UpdateCheckError(failure.announced ? "Paczka ZIP jest zbyt duża."
                                                 : "Paczka ZIP przekracza dopuszczalny rozmiar.");
    case HttpsFailure::interrupted:
        throw UpdateCheckError(std::string("Nie udało się zapisać ZIP: ") + failure.what());
    case HttpsFailure::protocol:
        throw failure;
    default:
        throw UpdateCheckError("Nie można pobrać ZIP przez HTTPS.");
    }
}

}  // namespace

fs::path download_update_zip(const UpdateInfo& update, const fs::path& destination, const DownloadProgress& progress,
                             const platform::HttpsConnection& connection) {
    platform::HttpsRequest request;
    request.url = _https_url(update.download_url, "pobierania");
    if (!is_sha256_form(update.sha256)) throw UpdateCheckError("Brak prawidłowej sumy kontrolnej SHA-256.");
    if (lower_ascii(destination.extension().string()) != ".zip") {
        throw UpdateCheckError("Plik aktualizacji musi mieć rozszerzenie .zip.");
    }
    const fs::path folder = destination.has_parent_path() ? destination.parent_path() : fs::path(".");
    std::error_code ignored;
    if (!fs::is_directory(folder, ignored)) throw UpdateCheckError("Wybrany folder pobierania nie istnieje.");

    platform::remove_leftovers(folder, kPartPrefix, kPartSuffix);
    PartFile part(folder);
    platform::Sha256 hash;
    std::uint64_t received = 0;
    std::optional<std::uint64_t> total;
    request.headers = {{"Accept", "application/zip, application/octet-stream"}, {"User-Agent", _user_agent()}};
    request.timeout = DOWNLOAD_TIMEOUT_SECONDS;
    request.max_body_bytes = MAX_DOWNLOAD_BYTES;
    request.block_size = kReadSize;
    request.on_headers = [&](const platform::HttpsResponse& headers) { total = headers.content_length; };
    request.on_block = [&](std::string_view block) {
        received += block.size();
        part.write(block);
        hash.update(block);
        if (progress) progress(received, total);
    };
    platform::HttpsResponse response;
    try {
        response = platform::https_get(request, connection);
    } catch (const platform::HttpsError& failure) {
        rethrow_as_download_error(failure);
    }
    // Redirects are not followed: the package must come from the manifest's address.
    if (response.status >= 300) throw UpdateCheckError(status_message(response.status));
    part.sync();

    if (hash.hex_digest() != lower_ascii(update.sha256)) {
        throw UpdateCheckError("Suma SHA-256 pobranego ZIP jest niezgodna z manifestem.");
    }
    if (!platform::is_zip_archive(part.path())) throw UpdateCheckError("Pobrany plik nie jest poprawnym archiwum ZIP.");
    part.move_to(destination);
    return destination;
}

}  // namespace veltrona::updates
