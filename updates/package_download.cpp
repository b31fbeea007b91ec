/*
 * Fetches the update ZIP into a temporary part file and gives it the chosen name only after its
 * checksum and ZIP form have been checked. Callbacks on the request carry the data: a block goes
 * to the part file, then into the running SHA-256, then to the caller's progress function. The
 * arguments are checked before any download starts, and the rename comes last, so a failure before
 * it leaves the destination untouched.
 */
#include "updates/package_download.h"

#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/leftovers.h"
#include "platform/part_file.h"
#include "platform/sha256_stream.h"
#include "platform/utf8_path.h"
#include "platform/zip_archive.h"
#include "updates/update_settings.h"

#include <algorithm>
#include <cctype>

namespace veltrona::updates {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kReadSize = 262144;

// The same pair names new part files and finds old ones to remove, so after a change here,
// leftovers with the former name would no longer be found.
constexpr const char* kPartPrefix = ".walidator-update-";
constexpr const char* kPartSuffix = ".part";

// The package's file operations, with their failures told as a failed save of the ZIP.
template <class Operation>
auto saving(Operation&& operation) {
    // Passes the operation's result through, which lets one wrapper serve both void calls and the
    // creation of the PartFile. Exceptions other than FileError go on unchanged.
    try {
        return operation();
    } catch (const platform::FileError& error) {
        throw UpdateCheckError(std::string("Nie udało się zapisać ZIP: ") + error.what());
    }
}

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
    // Malformed responses keep the HttpsError type, so callers have two exception types to handle.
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
    request.url = https_url(update.download_url, "pobierania");
    if (!is_sha256_form(update.sha256)) throw UpdateCheckError("Brak prawidłowej sumy kontrolnej SHA-256.");
    if (lower_ascii(platform::utf8_of(destination.extension())) != ".zip") {
        throw UpdateCheckError("Plik aktualizacji musi mieć rozszerzenie .zip.");
    }
    // A bare name such as update.zip has no parent path and means the current folder.
    const fs::path folder = destination.has_parent_path() ? destination.parent_path() : fs::path(".");
    std::error_code ignored;
    if (!fs::is_directory(folder, ignored)) throw UpdateCheckError("Wybrany folder pobierania nie istnieje.");

    // Cleanup runs before the new part file exists, because that file will carry the same prefix
    // and suffix.
    platform::remove_leftovers(folder, kPartPrefix, kPartSuffix);
    platform::PartFile part = saving([&] { return platform::PartFile(folder, kPartPrefix, kPartSuffix); });
    platform::Sha256 hash;
    std::uint64_t received = 0;
    std::optional<std::uint64_t> total;
    request.headers = {{"Accept", "application/zip, application/octet-stream"}, {"User-Agent", user_agent()}};
    request.timeout = DOWNLOAD_TIMEOUT_SECONDS;
    request.max_body_bytes = MAX_DOWNLOAD_BYTES;
    request.block_size = kReadSize;
    request.on_headers = [&](const platform::HttpsResponse& headers) { total = headers.content_length; };
    // The write comes first, so a block that could not be saved is neither hashed nor reported as
    // progress.
    request.on_block = [&](std::string_view block) {
        received += block.size();
        saving([&] { part.write(block); });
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
    saving([&] { part.sync(); });

    // The manifest's sum is lower-cased because the form check above also admits the digits A to
    // F.
    if (hash.hex_digest() != lower_ascii(update.sha256)) {
        throw UpdateCheckError("Suma SHA-256 pobranego ZIP jest niezgodna z manifestem.");
    }
    if (!platform::is_zip_archive(part.path())) throw UpdateCheckError("Pobrany plik nie jest poprawnym archiwum ZIP.");
    // Earlier exceptions skip this step, and the part file object is then destroyed as the stack
    // unwinds.
    saving([&] { part.move_to(destination); });
    return destination;
}

}  // namespace veltrona::updates
