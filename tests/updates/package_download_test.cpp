// The update package download against a real HTTPS server: verified packages are saved,
// anything else leaves no ".part" file and the destination as it was.
#include "updates/package_download.h"
#include "platform/sha256_stream.h"
#include "support/files.h"
#include "support/https_server.h"
#include "support/zip_fixture.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

namespace veltrona::updates {
namespace {

namespace fs = std::filesystem;
using testing::HttpsTestServer;
using testing::read_text;
using testing::zip_of_size;

const std::string kPackage = "https://pliki.veltrona.pl/Veltrona-3.1.0.zip";

std::string uppercase(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The checksum is taken from the body passed in, not from what the server sends, so a test decides
// whether the two agree by its choice of body.
UpdateInfo update_for(const std::string& body) {
    return UpdateInfo{.current_version = "3.0.2",
                      .latest_version = "3.1.0",
                      .download_url = kPackage,
                      .release_notes = "Brak opisu zmian.",
                      .published_at = "",
                      .sha256 = platform::sha256_hex(body)};
}

void serve_chunked(HttpsTestServer& server, const std::string& url, const std::string& body) {
    server.on_get(url, [body](const httplib::Request&, httplib::Response& response) {
        // A chunked response carries no Content-Length. The whole body goes out in one write, so
        // the block sizes seen by the progress callback do not come from the server's writes.
        response.set_chunked_content_provider("application/zip", [body](size_t, httplib::DataSink& sink) {
            sink.write(body.data(), body.size());
            sink.done();
            return true;
        });
    });
}

using Call = std::pair<std::uint64_t, std::optional<std::uint64_t>>;

// Gives each test its own HTTPS server, an empty folder and a record of the progress calls. The
// tests compare the error text, the file names in the folder and these calls.
class UpdatePackage : public ::testing::Test {
protected:
    HttpsTestServer server;
    testing::TempFolder folder;
    // Initialised from folder, so it must stay declared after it.
    fs::path destination = folder.path() / "Veltrona-3.1.0.zip";
    std::vector<Call> calls;

    fs::path download(const UpdateInfo& update, const fs::path& target) {
        return download_update_zip(
            update, target, [this](std::uint64_t received, std::optional<std::uint64_t> total) {
                calls.emplace_back(received, total);
            },
            server.connection());
    }
    // Turns the expected kind of error into its text for comparison. Exceptions of other types are
    // not caught and fail the test, and a download that succeeds gives a text that no test
    // expects.
    std::string failure(const UpdateInfo& update, const fs::path& target) {
        try {
            download(update, target);
        } catch (const UpdateCheckError& error) {
            return error.what();
        }
        return "no failure";
    }
    // Comparing all the names, and not just the destination, also reveals a partial file left
    // behind under another name.
    std::set<std::string> folder_entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.path())) names.insert(entry.path().filename().string());
        return names;
    }
};

TEST_F(UpdatePackage, SavesAVerifiedPackageInFullBlocksWithProgress) {
    const std::string archive = zip_of_size(600000);
    server.serve(kPackage, archive, "application/zip");
    // The upper-case extension here and the upper-case checksum below must both be accepted; the
    // old content must be replaced.
    const auto target = folder.path() / "Veltrona-3.1.0.ZIP";
    testing::write_text(target, "poprzednia wersja");
    auto update = update_for(archive);
    update.sha256 = uppercase(update.sha256);

    EXPECT_EQ(download(update, target), target);

    // Progress comes in blocks of 262144 bytes: two full ones make 524288, and the remaining 75712
    // bring the count to 600000.
    EXPECT_EQ(calls, (std::vector<Call>{{262144, 600000}, {524288, 600000}, {600000, 600000}}));
    EXPECT_EQ(read_text(target), archive);
    EXPECT_EQ(folder_entries(), std::set<std::string>{"Veltrona-3.1.0.ZIP"});
    auto headers = server.last_headers(kPackage);
    EXPECT_EQ(headers.find("Accept")->second, "application/zip, application/octet-stream");
    EXPECT_EQ(headers.find("User-Agent")->second, "MIRVANO-JPK-KR-PD/3.0.2");
}

TEST_F(UpdatePackage, WithoutAnAnnouncedLengthTheTotalIsAbsent) {
    const std::string archive = zip_of_size(600000);
    serve_chunked(server, kPackage, archive);

    download(update_for(archive), destination);

    EXPECT_EQ(calls, (std::vector<Call>{{262144, std::nullopt}, {524288, std::nullopt}, {600000, std::nullopt}}));
    EXPECT_EQ(read_text(destination), archive);
}

TEST_F(UpdatePackage, RejectedDownloadsLeaveNoPartFileAndTheDestinationUnchanged) {
    const std::string archive = zip_of_size(4000);
    std::string broken_directory = archive;
    // These four bytes mark a central directory entry; overwriting the first leaves the directory
    // unreadable while the entry's data stays intact.
    broken_directory[broken_directory.find("PK\x01\x02")] = 'X';
    std::string renamed_entry = archive;  // the local header names another file than the central directory
    // The first match is in the local header, which precedes the central directory. Offset 7 is
    // the final letter, so this copy of the name becomes dane.bix.
    renamed_entry[renamed_entry.find("dane.bin") + 7] = 'x';
    const std::string text(3000, 't');
    const std::string moved = "https://pliki.veltrona.pl/inna.zip";
    server.serve(moved, archive);
    // The field sha_of holds the content whose checksum is put in the update. In the cases with a
    // damaged or missing ZIP structure it equals the served body, so the checksum matches and the
    // archive check alone must reject the download. Only the mismatch case serves a good archive
    // with the checksum of something else.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string sha_of;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"checksum mismatch", [&] { server.serve(kPackage, archive); }, text,
         "Suma SHA-256 pobranego ZIP jest niezgodna z manifestem."},
        {"not a ZIP", [&] { server.serve(kPackage, text); }, text, "Pobrany plik nie jest poprawnym archiwum ZIP."},
        {"cut short", [&] { server.serve(kPackage, archive.substr(0, 3990)); }, archive.substr(0, 3990),
         "Pobrany plik nie jest poprawnym archiwum ZIP."},
        {"broken central directory", [&] { server.serve(kPackage, broken_directory); }, broken_directory,
         "Pobrany plik nie jest poprawnym archiwum ZIP."},
        {"local header disagrees", [&] { server.serve(kPackage, renamed_entry); }, renamed_entry,
         "Pobrany plik nie jest poprawnym archiwum ZIP."},
        {"redirect", [&] { server.redirect(kPackage, 302, moved); }, archive, "Nie udało się pobrać ZIP (HTTP 302)."},
        {"not found", [&] { server.on_get(kPackage, nullptr); }, archive, "Nie udało się pobrać ZIP (HTTP 404)."},
        {"announced above the limit",
         [&] {
             server.on_get(kPackage, [](const httplib::Request&, httplib::Response& response) {
                 // The announced length is 512 × 1024 × 1024 + 1 bytes, one above the limit. The
                 // provider sends nothing, so the refusal has to come from the announced length
                 // and not from counting received bytes.
                 response.set_content_provider(536870913, "application/zip",
                                               [](size_t, size_t, httplib::DataSink&) { return false; });
             });
         },
         archive, "Paczka ZIP jest zbyt duża."},
    };
    testing::write_text(destination, "poprzednia wersja");
    // Each case runs twice, first over an existing file, which must keep its old content, then
    // towards a name that does not exist and must not appear.
    for (const auto& [name, arrange, sha_of, message] : cases) {
        arrange();
        calls.clear();
        EXPECT_EQ(failure(update_for(sha_of), destination), message) << name;
        EXPECT_EQ(read_text(destination), "poprzednia wersja") << name;
        EXPECT_EQ(folder_entries(), std::set<std::string>{"Veltrona-3.1.0.zip"}) << name;
        // A missing destination stays missing.
        EXPECT_EQ(failure(update_for(sha_of), folder.path() / "nowa.zip"), message) << name;
        EXPECT_EQ(folder_entries(), std::set<std::string>{"Veltrona-3.1.0.zip"}) << name;
    }
    // The redirect target serves a good archive, so the count of zero shows that the redirect was
    // not followed.
    EXPECT_EQ(server.requests_to(moved), 0);
}

TEST_F(UpdatePackage, BadRequestsAreRefusedBeforeAnyNetworkAccess) {
    const std::string archive = zip_of_size(1000);
    server.serve(kPackage, archive);
    // A regular file that one case below uses as the parent folder: the path exists but is not a
    // folder.
    testing::write_text(folder.path() / "plik", "");
    struct Case {
        std::string url;
        std::string sha256;
        fs::path target;
        std::string message;
    };
    const std::string good_sha = platform::sha256_hex(archive);
    const fs::path base = folder.path();
    for (const auto& [url, sha256, target, message] : {
             // Each case spoils one value and keeps the others good, so its message can only come
             // from that value. For the checksum, substr(1) leaves 63 digits, while 64 letters x
             // have the right length but are not hexadecimal. The name .zip is refused because
             // std::filesystem treats it as a name without an extension.
             Case{"http://pliki.veltrona.pl/a.zip", good_sha, base / "a.zip", "Adres pobierania musi używać HTTPS."},
             Case{"", good_sha, base / "a.zip", "Brakuje poprawnego adresu pobierania."},
             Case{"https://pliki.veltrona.pl/a b.zip", good_sha, base / "a.zip", "Nieprawidłowy adres pobierania."},
             Case{kPackage, good_sha.substr(1), base / "a.zip", "Brak prawidłowej sumy kontrolnej SHA-256."},
             Case{kPackage, std::string(64, 'x'), base / "a.zip", "Brak prawidłowej sumy kontrolnej SHA-256."},
             Case{kPackage, good_sha, base / "a.zip.tmp", "Plik aktualizacji musi mieć rozszerzenie .zip."},
             Case{kPackage, good_sha, base / "paczka", "Plik aktualizacji musi mieć rozszerzenie .zip."},
             Case{kPackage, good_sha, base / ".zip", "Plik aktualizacji musi mieć rozszerzenie .zip."},
             Case{kPackage, good_sha, base / "brak" / "a.zip", "Wybrany folder pobierania nie istnieje."},
             Case{kPackage, good_sha, base / "plik" / "a.zip", "Wybrany folder pobierania nie istnieje."},
         }) {
        auto update = update_for(archive);
        update.download_url = url;
        update.sha256 = sha256;
        EXPECT_EQ(failure(update, target), message) << url << " " << target;
    }
    // The package is being served, so a request that slipped through would show up in this list.
    EXPECT_TRUE(server.requested_urls().empty());
    EXPECT_EQ(folder_entries(), std::set<std::string>{"plik"});
}

TEST_F(UpdatePackage, UnreachableOrUntrustedServersCannotDeliver) {
    const std::string archive = zip_of_size(1000);
    // This server offers the right archive with a matching checksum, so its certificate is the
    // only reason for the download to fail.
    HttpsTestServer impostor(testing::TestCertificates::shared().untrusted());
    impostor.serve(kPackage, archive);
    try {
        download_update_zip(update_for(archive), destination, {}, impostor.connection());
        ADD_FAILURE() << "downloaded from an untrusted server";
    } catch (const UpdateCheckError& error) {
        EXPECT_STREQ(error.what(), "Nie można pobrać ZIP przez HTTPS.");
    }

    server.on_get(kPackage, [archive](const httplib::Request&, httplib::Response& response) {
        // The answer takes 2.5 seconds against a limit of 1 second set below, which leaves a wide
        // margin on a slow machine.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        response.set_content(archive, "application/zip");
    });
    auto slow = server.connection();
    slow.time_limit = std::chrono::seconds(1);
    try {
        download_update_zip(update_for(archive), destination, {}, slow);
        ADD_FAILURE() << "no time-out";
    } catch (const UpdateCheckError& error) {
        EXPECT_STREQ(error.what(), "Nie można pobrać ZIP przez HTTPS.");
    }
    // Checked once for both attempts, since neither may leave a file in the folder.
    EXPECT_TRUE(folder_entries().empty());
}

TEST_F(UpdatePackage, ABodyShorterThanAnnouncedPassesOnAsItIs) {
    const std::string archive = zip_of_size(600000);
    server.on_get(kPackage, [archive](const httplib::Request&, httplib::Response& response) {
        // Announces 600000 bytes but delivers 300000: the first call writes half, and the next
        // one, at offset 300000, returns false and breaks the transfer.
        response.set_content_provider(archive.size(), "application/zip",
                                      [archive](size_t offset, size_t, httplib::DataSink& sink) {
                                          if (offset >= 300000) return false;  // the connection closes early
                                          sink.write(archive.data(), 300000);
                                          return true;
                                      });
    });

    // The connection's own exception is expected here, so download is called directly; the failure
    // helper handles only UpdateCheckError.
    EXPECT_THROW(download(update_for(archive), destination), platform::HttpsError);
    EXPECT_TRUE(folder_entries().empty());
}

TEST_F(UpdatePackage, AnUnannouncedBodyAboveTheLimitIsStopped) {
    // One block is 1 MiB, so 512 of them reach the limit exactly and the single byte after them
    // crosses it.
    const std::string block(1 << 20, 'z');
    server.on_get(kPackage, [block](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/zip", [block](size_t offset, httplib::DataSink& sink) {
            // 512 MiB and one byte, without a Content-Length.
            if (offset < MAX_DOWNLOAD_BYTES) return sink.write(block.data(), block.size());
            sink.write("z", 1);
            sink.done();
            return true;
        });
    });

    // The checksum is that of one block and would not match the body, so this message also shows
    // that the size limit stops the download before any checksum comparison.
    EXPECT_EQ(failure(update_for(block), destination), "Paczka ZIP przekracza dopuszczalny rozmiar.");
    EXPECT_TRUE(folder_entries().empty());
    ASSERT_FALSE(calls.empty());
    // The last progress call reports exactly the limit: the byte beyond it is refused without
    // being reported.
    EXPECT_EQ(calls.back(), (Call{MAX_DOWNLOAD_BYTES, std::nullopt}));
}

}  // namespace
}  // namespace veltrona::updates
