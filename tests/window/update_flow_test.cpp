// The update check from the window and the update dialog, against a loopback HTTPS server.
#include "window/window_fixture.h"

#include "platform/sha256_stream.h"
#include "support/https_server.h"
#include "support/zip_fixture.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <thread>

namespace veltrona::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::split_tcl_list;

const std::string kFeed(updates::UPDATE_FEED_URL);
const std::string kPackage = "https://pliki.veltrona.pl/Veltrona-3.1.0.zip";
// 1024 * 1024 bytes. The dialog counts its MB the same way, so a package of 10 * kMiB is shown as
// 10.0 MB.
constexpr std::size_t kMiB = 1048576;

// The digest is a parameter so that a test can announce the package's real one or 64 equal letters
// that do not match it. An empty published stands for a release without a date.
std::string manifest(const std::string& version, const std::string& sha256, const std::string& published = "2025-03-01") {
    return nlohmann::json{{"productCode", "NX-VLT-01"},
                          {"version", version},
                          {"downloadUrl", kPackage},
                          {"releaseNotes", "Nowe kontrole RPD.\nSzybszy raport."},
                          {"publishedAt", published},
                          {"sha256", sha256}}
        .dump();
}

class UpdateFlow : public WindowTest {
public:
    // The base class prepares services first. The connection then has to be set before open(),
    // since the window starts its automatic check by itself.
    void SetUp() override {
        WindowTest::SetUp();
        services.update_connection = server.connection();
    }

    // Finds dialogs by the start of their widget name, because the full name is not fixed here. A
    // destroyed dialog is no longer a child of the main window, so an empty list means none is
    // open.
    std::vector<std::string> update_dialogs() {
        std::vector<std::string> found;
        for (const auto& child : split_tcl_list(tk().call({"winfo", "children", "."})))
            if (child.rfind(".update", 0) == 0) found.push_back(child);
        return found;
    }

    // Waits for the automatic check 1800 ms after start to be answered.
    void wait_for_automatic_check() {
        // 1900 ms leaves 100 ms of margin after the timer is due; waiting for the flag alone could
        // end before the check has begun. The last 200 ms give a box or dialog that follows the
        // answer time to appear, which the tests for silence depend on.
        pump_for(tk(), 1900ms);
        ASSERT_TRUE(pump_until(tk(), [&] { return !app->update_in_progress; }));
        pump_for(tk(), 200ms);
    }

    HttpsTestServer server;
};

TEST_F(UpdateFlow, TheAutomaticCheckIsSilentWhenItFails) {
    // Replaces the server connection from SetUp, and must do so before the window opens.
    services.update_connection = refused_connection();
    open();
    wait_for_automatic_check();
    EXPECT_TRUE(recorded_calls(tk(), "tk_messageBox").empty());
    EXPECT_TRUE(update_dialogs().empty());
}

TEST_F(UpdateFlow, AManualCheckAnswersWithABox) {
    struct Case {
        std::string name, body, icon, title, message;
    };
    // The first feed offers the version already installed, so no package is fetched and its digest
    // is only filler. The second is not JSON; its empty message means that any text will do, as
    // long as there is some.
    for (const auto& c : std::vector<Case>{
             {"current", manifest("3.0.2", std::string(64, 'a')), "info", "Aktualizacje",
              "Korzystasz z aktualnej wersji (3.0.2)."},
             {"broken", "{nie json", "warning", "Sprawdzanie aktualizacji", ""},
         }) {
        SCOPED_TRACE(c.name);
        server.serve(kFeed, c.body, "application/json");
        open();
        wait_for_automatic_check();
        ASSERT_TRUE(recorded_calls(tk(), "tk_messageBox").empty());  // the automatic check says nothing
        tk().call({app->help_menu, "invoke", "0"});
        ASSERT_TRUE(pump_until(tk(), [&] { return !recorded_calls(tk(), "tk_messageBox").empty(); }));
        auto box = recorded_calls(tk(), "tk_messageBox").at(0);
        EXPECT_EQ(box.option("-icon"), c.icon);
        EXPECT_EQ(box.option("-title"), c.title);
        if (!c.message.empty()) {
            EXPECT_EQ(box.option("-message"), c.message);
        } else {
            EXPECT_FALSE(box.option("-message").empty());
        }
        // The window goes before the next feed is served, so that the next case starts with a new
        // window and its own automatic check.
        app.reset();
    }
}

TEST_F(UpdateFlow, AManualRequestDuringTheAutomaticCheckJoinsIt) {
    // Atomic because the server answers on a thread of its own while the test sets the flag.
    std::atomic<bool> release{false};
    server.on_get(kFeed, [&release, body = manifest("3.0.2", std::string(64, 'a'))](const httplib::Request&,
                                                                                    httplib::Response& response) {
        // Waits 400 times 10 ms, about 4 s, at most, so the server thread gets free even if the
        // test stops before it sets the flag.
        for (int i = 0; i < 400 && !release; ++i) std::this_thread::sleep_for(10ms);
        response.set_content(body, "application/json");
    });
    auto& window = open();
    // The order makes the two checks overlap: the automatic one is under way, the manual one is
    // requested, and only then may the server answer. Released earlier, the first could finish and
    // the second would send a request of its own.
    ASSERT_TRUE(pump_until(tk(), [&] { return window.update_in_progress; }));
    tk().call({window.help_menu, "invoke", "0"});
    release = true;
    ASSERT_TRUE(pump_until(tk(), [&] { return !recorded_calls(tk(), "tk_messageBox").empty(); }));
    // One request but one answer box: the manual request sent nothing and still got its reply.
    EXPECT_EQ(server.requests_to(kFeed), 1);
    EXPECT_EQ(recorded_calls(tk(), "tk_messageBox").at(0).option("-message"), "Korzystasz z aktualnej wersji (3.0.2).");
}

TEST_F(UpdateFlow, ANewerVersionOpensTheDialogWhichSavesTheVerifiedZip) {
    // A real archive, because its digest goes into the feed and the download has to pass the check
    // against it.
    const std::string archive = zip_of_size(10 * kMiB);
    std::atomic<bool> release{false};
    server.serve(kFeed, manifest("3.1.0", platform::sha256_hex(archive)), "application/json");
    server.on_get(kPackage, [archive, &release](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(archive.size(), "application/zip",
                                      [archive, &release](size_t offset, size_t, httplib::DataSink& sink) {
                                          // Half the package, then a pause until the test has looked.
                                          if (offset >= archive.size() / 2)
                                              for (int i = 0; i < 3000 && !release; ++i)
                                                  std::this_thread::sleep_for(10ms);
                                          // The library calls again with a higher offset until
                                          // everything is sent. For 10 MiB the first call starts
                                          // at 0 and sends 5 MiB; the second starts at 5 MiB,
                                          // waits for the flag and sends the rest.
                                          std::size_t end = offset < archive.size() / 2 ? archive.size() / 2 : archive.size();
                                          sink.write(archive.data() + offset, end - offset);
                                          return true;
                                      });
    });
    // Sets the flag on every way out, including a failed ASSERT, so the server thread does not sit
    // out its 3000 waits of 10 ms. Declared after release, it is destroyed before it.
    struct Release {
        std::atomic<bool>& flag;
        ~Release() { flag = true; }
    } always_release{release};

    fs::path home = folder.path() / "dom";
    fs::create_directories(home);
    // The save dialog's first folder comes from HOME, so it is pointed at a folder whose contents
    // the test controls.
    ScopedEnvironment home_variable("HOME", home.string());
    open();
    ASSERT_TRUE(pump_until(tk(), [&] { return !update_dialogs().empty(); }));  // after the automatic check
    const std::string dialog = update_dialogs().at(0);
    EXPECT_EQ(tk().call({"wm", "title", dialog}), "Nowa wersja Veltrona");
    EXPECT_EQ(tk().call({"wm", "minsize", dialog}), "530 355");
    EXPECT_EQ(tk().call({dialog + ".title.headline", "cget", "-text"}), "Dostępna jest nowa wersja walidatora");
    EXPECT_EQ(tk().call({dialog + ".title.headline", "cget", "-font"}), "{Segoe UI} 15 bold");
    EXPECT_EQ(tk().call({dialog + ".title.versions", "cget", "-text"}), "Zainstalowana: 3.0.2    →    Dostępna: 3.1.0");
    EXPECT_EQ(tk().call({dialog + ".title.published", "cget", "-text"}), "Data publikacji: 2025-03-01");
    EXPECT_EQ(tk().call({dialog + ".middle.notes", "get", "1.0", "end-1c"}), "Nowe kontrole RPD.\nSzybszy raport.");
    EXPECT_EQ(tk().call({dialog + ".middle.notes", "cget", "-state"}), "disabled");
    EXPECT_EQ(tk().call({dialog + ".footer.note", "cget", "-text"}),
              "ZIP zostanie pobrany i zweryfikowany, ale nie będzie instalowany.");
    const std::string later = dialog + ".footer.buttons.later", download = dialog + ".footer.buttons.download";
    EXPECT_EQ(tk().call({later, "cget", "-text"}), "Później");
    EXPECT_EQ(tk().call({download, "cget", "-text"}), "Pobierz ZIP");
    // Tk gives an empty manager for a widget that exists but has not been placed, so this means
    // the bar is hidden. Once shown, it answers "pack".
    EXPECT_EQ(tk().call({"winfo", "manager", dialog + ".footer.bar"}), "");

    // Cancelled: nothing starts. No "Downloads" folder: the dialog opens in the home folder.
    press(download);
    auto save = recorded_calls(tk(), "tk_getSaveFile").at(0);
    EXPECT_EQ(save.option("-title"), "Zapisz aktualizację walidatora");
    EXPECT_EQ(save.option("-initialfile"), "VELTRONA_3.1.0.zip");
    EXPECT_EQ(save.option("-initialdir"), home.string());
    EXPECT_EQ(save.option("-defaultextension"), ".zip");
    EXPECT_TRUE(enabled(later));
    EXPECT_TRUE(enabled(download));
    EXPECT_EQ(tk().call({"winfo", "manager", dialog + ".footer.bar"}), "");

    fs::create_directories(home / "Downloads");
    fs::path target = home / "Downloads" / "VELTRONA_3.1.0.zip";
    queue_answer(tk(), "tk_getSaveFile", target.string());
    press(download);
    EXPECT_EQ(recorded_calls(tk(), "tk_getSaveFile").at(1).option("-initialdir"), (home / "Downloads").string());
    EXPECT_FALSE(enabled(later));
    EXPECT_FALSE(enabled(download));
    EXPECT_EQ(tk().call({"winfo", "manager", dialog + ".footer.bar"}), "pack");

    const std::string progress = dialog + ".footer.progress";
    // The variable's name is taken from the label itself, so the test follows the text without
    // knowing what the variable is called.
    const std::string progress_variable = tk().call({progress, "cget", "-textvariable"});
    // The server has stopped after 5 of 10 MiB, so this text stays until release and can't be
    // missed between two polls. It also fixes the bar at 5 / 10 = 50 percent.
    ASSERT_TRUE(pump_until(tk(), [&] { return tk().get(progress_variable) == "Pobieranie ZIP: 5.0 z 10.0 MB"; }));
    EXPECT_DOUBLE_EQ(std::stod(tk().call({dialog + ".footer.bar", "cget", "-value"})), 50.0);
    EXPECT_EQ(tk().call({dialog + ".footer.bar", "cget", "-mode"}), "determinate");
    screenshot(dialog, "update_dialog.png");

    // Neither the close box nor "Później" closes it now.
    tk().eval(tk().call({"wm", "protocol", dialog, "WM_DELETE_WINDOW"}));
    // The button is disabled, so pressing it would prove nothing. Running its command directly
    // shows that the command itself refuses to close during a download.
    tk().eval(tk().call({later, "cget", "-command"}));
    EXPECT_EQ(tk().call({"winfo", "exists", dialog}), "1");

    release = true;
    ASSERT_TRUE(pump_until(tk(), [&] { return !recorded_calls(tk(), "tk_messageBox").empty(); }, 60s));
    auto box = recorded_calls(tk(), "tk_messageBox").at(0);
    EXPECT_EQ(box.option("-title"), "Pobrano aktualizację");
    EXPECT_EQ(box.option("-parent"), dialog);
    EXPECT_EQ(box.option("-message"), "Zapisano plik ZIP:\n" + target.string() +
                                          "\n\nPaczka jest zweryfikowana. Program nie instalował aktualizacji.");
    EXPECT_EQ(tk().call({"winfo", "exists", dialog}), "0");
    // Compared in full, which also shows that the two halves were joined without a gap or an
    // overlap.
    EXPECT_EQ(read_text(target), archive);
}

// The main window closed while the package arrives: the download stops at its next block,
// the App's end waits for it, and the unfinished package is removed.
TEST_F(UpdateFlow, ClosingTheWindowDuringADownloadStopsItAndLeavesNothing) {
    // At 48 KiB for each 10 ms pause this takes about 5462 blocks, or 55 s. An end within 10 s
    // therefore can't be a download that simply finished.
    constexpr std::size_t kSize = 256 * kMiB;  // about a minute at the pace below
    server.serve(kFeed, manifest("3.1.0", std::string(64, 'c')), "application/json");
    server.on_get(kPackage, [](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(kSize, "application/zip", [](size_t, size_t length, httplib::DataSink& sink) {
            std::this_thread::sleep_for(10ms);
            // The block never exceeds what is still wanted, so the last one is shorter and the
            // total matches the announced size.
            const std::string chunk(std::min<std::size_t>(length, 48 * 1024), 'z');
            // The result of the write is passed on, so the server stops sending once the other
            // side has closed the connection.
            return sink.write(chunk.data(), chunk.size());
        });
    });
    open();
    ASSERT_TRUE(pump_until(tk(), [&] { return !update_dialogs().empty(); }));
    const std::string dialog = update_dialogs().at(0);
    fs::path target = folder.path() / "VELTRONA_3.1.0.zip";
    queue_answer(tk(), "tk_getSaveFile", target.string());
    press(dialog + ".footer.buttons.download");
    const std::string progress_variable = tk().call({dialog + ".footer.progress", "cget", "-textvariable"});
    // Any progress with the full size will do. It shows that the download is running, so the
    // unfinished file can be looked for.
    ASSERT_TRUE(pump_until(tk(), [&] { return tk().get(progress_variable).ends_with(" z 256.0 MB"); }));
    // The unfinished package lies beside the chosen target with the extension .part. The count has
    // to be 1 before closing, or finding none afterwards would prove nothing.
    auto part_files = [&] {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            if (entry.path().extension() == ".part") found.push_back(entry.path());
        return found;
    };
    ASSERT_EQ(part_files().size(), 1u);

    // The window goes first, as when a user closes it, and the App after it. The clock starts
    // between the two, so it measures only how long the App's end takes.
    tk().call({"destroy", "."});
    auto closed = std::chrono::steady_clock::now();
    app.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - closed, 10s);
    EXPECT_TRUE(part_files().empty());
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(UpdateFlow, AFailedDownloadKeepsTheDialogOpen) {
    const std::string archive = zip_of_size(4000);
    // The digest does not belong to the archive, so the package arrives completely and is then
    // rejected. The empty date is for the check on the published line below.
    server.serve(kFeed, manifest("3.1.0", std::string(64, 'b'), ""), "application/json");
    server.serve(kPackage, archive, "application/zip");
    open();
    ASSERT_TRUE(pump_until(tk(), [&] { return !update_dialogs().empty(); }));
    const std::string dialog = update_dialogs().at(0);
    EXPECT_EQ(tk().call({"winfo", "exists", dialog + ".title.published"}), "0");  // no date, no line

    fs::path target = folder.path() / "VELTRONA_3.1.0.zip";
    // A file from before already has the chosen name. It must survive the failure, so the new
    // package may not be written over it before it has been verified.
    write_text(target, "poprzednia");
    queue_answer(tk(), "tk_getSaveFile", target.string());
    press(dialog + ".footer.buttons.download");
    ASSERT_TRUE(pump_until(tk(), [&] { return !recorded_calls(tk(), "tk_messageBox").empty(); }, 60s));
    auto box = recorded_calls(tk(), "tk_messageBox").at(0);
    EXPECT_EQ(box.option("-title"), "Błąd pobierania");
    EXPECT_EQ(box.option("-icon"), "error");
    EXPECT_FALSE(box.option("-message").empty());
    EXPECT_EQ(tk().call({"winfo", "exists", dialog}), "1");
    // Both buttons work again and the bar is hidden, so the user can retry or leave without
    // reopening the dialog.
    EXPECT_TRUE(enabled(dialog + ".footer.buttons.later"));
    EXPECT_TRUE(enabled(dialog + ".footer.buttons.download"));
    EXPECT_EQ(tk().call({"winfo", "manager", dialog + ".footer.bar"}), "");
    EXPECT_EQ(read_text(target), "poprzednia");

    // Now the close box closes it.
    tk().eval(tk().call({"wm", "protocol", dialog, "WM_DELETE_WINDOW"}));
    // The same close command that is refused during a download works here, so the failure has
    // ended the busy state.
    EXPECT_EQ(tk().call({"winfo", "exists", dialog}), "0");
}

}  // namespace
}  // namespace veltrona::testing
