/*
 * Builds the update window from Tk widgets and runs its download on a worker thread. The window's
 * commands share one state object; the worker never touches Tk and answers through a message
 * queue, which a timer on the interpreter's side empties every 120 ms. A download starts once the
 * user has picked a target file, locks the buttons and closing while it runs, and ends with one
 * final message. Success closes the window, failure unlocks it for another try.
 */
#include "validator/update_dialog.h"

#include "platform/message_queue.h"
#include "platform/user_folders.h"
#include "platform/utf8_path.h"
#include "updates/package_download.h"
#include "validator/dialog_window.h"
#include "validator/message_box.h"
#include "validator/typography.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <thread>

namespace veltrona::validator {
namespace fs = std::filesystem;
using platform::TclWords;

namespace {

enum class DownloadEvent { progress, done, error };
// The kind decides which fields count: progress fills `received` and, when known, `total`; done
// carries the saved file's path in `text`, error the sentence to show.
struct DownloadMessage {
    DownloadEvent kind = DownloadEvent::progress;
    std::uint64_t received = 0;
    std::optional<std::uint64_t> total;
    std::string text;
};

// Thrown from the download's progress on the worker when the dialog goes; the download
// passes it on unchanged and removes its unfinished file.
struct DownloadStopped {};

// What one dialog keeps; its commands share it, the worker gets only the queue. The
// commands live until the interpreter goes, and the dialog with them: its end stops the
// download at its next block and waits for it.
struct UpdateDialog {
    platform::TkInterpreter* root = nullptr;
    updates::UpdateInfo update;
    platform::HttpsConnection connection;
    std::string top;
    // True from the choice of a target until the poll takes the final message. Read and written on
    // the interpreter's side, never by the worker, so it needs no lock.
    bool downloading = false;
    std::shared_ptr<platform::MessageQueue<DownloadMessage>> queue =
        std::make_shared<platform::MessageQueue<DownloadMessage>>();
    std::jthread worker;  // the download, when one was started; last, so it ends first

    // These paths are used both to create the widgets and to change them later, so they have to
    // match the frames built in show_update_dialog. They are valid once `top` is set.
    std::string later() const { return top + ".footer.buttons.later"; }
    std::string download() const { return top + ".footer.buttons.download"; }
    std::string progress_label() const { return top + ".footer.progress"; }
    std::string bar() const { return top + ".footer.bar"; }
    std::string progress_variable() const { return dialog_command(top, "progress"); }

    // The button, Escape and the window's own close box all end here, so none of them closes the
    // window during a download.
    void close_dialog() {
        if (downloading) return;
        root->call({"destroy", top});
    }

    void choose_and_download() {
        if (downloading) return;
        fs::path home = platform::home_folder();
        std::error_code error;
        // The error_code form makes an unreadable or missing folder count as "not there" instead
        // of throwing; the save dialog then opens in the home folder.
        fs::path folder = fs::is_directory(home / "Downloads", error) ? home / "Downloads" : home;
        const std::string chosen =
            root->call({"tk_getSaveFile", "-parent", top, "-title", "Zapisz aktualizację walidatora", "-initialdir",
                        platform::utf8_of(folder), "-initialfile", "VELTRONA_" + update.latest_version + ".zip",
                        "-defaultextension", ".zip", "-filetypes",
                        platform::make_tcl_list({platform::make_tcl_list({"Archiwum ZIP", "*.zip"})})});
        // An empty answer means the save dialog was cancelled. Nothing has been changed up to
        // here, so there is nothing to undo.
        if (chosen.empty()) return;
        const fs::path target = platform::path_of_utf8(chosen);
        downloading = true;
        root->call({later(), "configure", "-state", "disabled"});
        root->call({download(), "configure", "-state", "disabled"});
        root->set(progress_variable(), "Rozpoczynam pobieranie ZIP...");
        root->call({"pack", progress_label(), "-side", "top", "-anchor", "w"});
        root->call({"pack", bar(), "-side", "top", "-fill", "x", "-pady", "4 0"});
        root->call({bar(), "configure", "-mode", "indeterminate"});
        root->call({bar(), "start", "12"});
        // A download after a failed one: the earlier thread posted its last message already.
        worker = std::jthread([queue = queue, update = update, target, connection = connection](std::stop_token stop) {
            try {
                auto saved = updates::download_update_zip(
                    update, target,
                    [&queue, &stop](std::uint64_t received, std::optional<std::uint64_t> total) {
                        if (stop.stop_requested()) throw DownloadStopped();
                        queue->post({.kind = DownloadEvent::progress, .received = received, .total = total});
                    },
                    connection);
                queue->post({.kind = DownloadEvent::done, .text = platform::utf8_of(saved)});
            } catch (const DownloadStopped&) {
                // The window is closing: nobody waits for an answer.
            } catch (const updates::UpdateCheckError& error) {
                queue->post({.kind = DownloadEvent::error, .text = error.what()});
            } catch (...) {
                // An exception leaving the thread would end the program, and without a final
                // message the poll would go on with the buttons locked. So failures of other kinds
                // also become an error message.
                queue->post({.kind = DownloadEvent::error, .text = "Nie udało się zapisać aktualizacji."});
            }
        });
        // "after" fires once; poll_download books the next round itself while the download lasts.
        root->call({"after", "120", dialog_command(top, "poll")});
    }

    void poll_download() {
        // The window may be gone by the time the timer fires, for instance with the main window.
        // The calls below would then fail on missing widgets, so the chain of timers ends here.
        if (root->call({"winfo", "exists", top}) != "1") return;
        while (auto message = queue->try_take()) {
            if (message->kind == DownloadEvent::progress) {
                // Without a total, or with a total of 0, no share can be worked out: the bar keeps
                // its moving mode and the text names just the amount received.
                if (message->total && *message->total > 0) {
                    // 5242880 of 10485760 bytes gives 50. The cap keeps the bar at its end if more
                    // arrives than was announced.
                    double percent = std::min(100.0, static_cast<double>(message->received) * 100.0 /
                                                         static_cast<double>(*message->total));
                    root->call({bar(), "stop"});
                    root->call({bar(), "configure", "-mode", "determinate", "-value", std::to_string(percent)});
                }
                root->set(progress_variable(), download_progress_text(message->received, message->total));
                continue;
            }
            // Unlocked before the message box appears, so that the state already fits a finished
            // download whatever the user does next.
            downloading = false;
            root->call({bar(), "stop"});
            // Takes the label and bar out of the layout without destroying them; a second attempt
            // packs the same widgets again.
            root->call({"pack", "forget", progress_label(), bar()});
            root->call({later(), "configure", "-state", "normal"});
            root->call({download(), "configure", "-state", "normal"});
            if (message->kind == DownloadEvent::done) {
                message_box(*root, top, "info", "Pobrano aktualizację",
                            "Zapisano plik ZIP:\n" + message->text +
                                "\n\nPaczka jest zweryfikowana. Program nie instalował aktualizacji.");
                if (root->call({"winfo", "exists", top}) == "1") root->call({"destroy", top});
            } else {
                message_box(*root, top, "error", "Błąd pobierania", message->text);
            }
            return;
        }
        // The final message returns above without booking a timer, so one download has one chain
        // of polls.
        if (downloading) root->call({"after", "120", dialog_command(top, "poll")});
    }
};

// Counts 1048576 bytes to the megabyte, with one decimal: 5242880 gives "5.0".
std::string megabytes(std::uint64_t bytes) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / 1048576.0);
    return text;
}

}  // namespace

std::string download_progress_text(std::uint64_t received, std::optional<std::uint64_t> total) {
    if (total && *total > 0) return "Pobieranie ZIP: " + megabytes(received) + " z " + megabytes(*total) + " MB";
    return "Pobieranie ZIP: " + megabytes(received) + " MB";
}

std::string show_update_dialog(platform::TkInterpreter& root, const updates::UpdateInfo& update,
                               const std::optional<std::string>& icon, const platform::HttpsConnection& connection) {
    // The state is shared by the commands defined below, which keep it alive after this function
    // returns.
    auto dialog = std::make_shared<UpdateDialog>();
    dialog->root = &root;
    dialog->update = update;
    dialog->connection = connection;
    const std::string top = open_dialog_window(root, "update", "Nowa wersja Veltrona", 675, 455, 530, 355, icon);
    dialog->top = top;
    root.call({"grid", "columnconfigure", top, "0", "-weight", "1"});
    // The middle row with the release notes takes the extra height; the title and footer keep
    // theirs.
    root.call({"grid", "rowconfigure", top, "1", "-weight", "1"});
    auto segoe = [](int size, bool bold = false) { return font_spec("Segoe UI", size, bold); };

    const std::string title = top + ".title";
    root.call({"ttk::frame", title, "-padding", "20 19 20 10"});
    root.call({"grid", title, "-row", "0", "-column", "0", "-sticky", "ew"});
    root.call({"ttk::label", title + ".headline", "-text", "Dostępna jest nowa wersja walidatora", "-font", segoe(15, true),
               "-foreground", "#2f2d5c", "-anchor", "w"});
    root.call({"pack", title + ".headline", "-side", "top", "-anchor", "w"});
    root.call({"ttk::label", title + ".versions", "-text",
               "Zainstalowana: " + update.current_version + "    →    Dostępna: " + update.latest_version, "-font",
               segoe(11), "-anchor", "w"});
    root.call({"pack", title + ".versions", "-side", "top", "-anchor", "w", "-pady", "9 0"});
    if (!update.published_at.empty()) {
        root.call({"ttk::label", title + ".published", "-text", "Data publikacji: " + update.published_at, "-font",
                   segoe(9), "-anchor", "w"});
        root.call({"pack", title + ".published", "-side", "top", "-anchor", "w", "-pady", "4 0"});
    }

    const std::string middle = top + ".middle";
    root.call({"ttk::frame", middle, "-padding", "20 4 20 4"});
    root.call({"grid", middle, "-row", "1", "-column", "0", "-sticky", "nsew"});
    root.call({"ttk::label", middle + ".caption", "-text", "Co nowego:", "-font", segoe(10, true), "-anchor", "w"});
    root.call({"grid", middle + ".caption", "-row", "0", "-column", "0", "-columnspan", "2", "-sticky", "w", "-pady",
               "0 6"});
    const std::string notes = middle + ".notes";
    root.call({"text", notes, "-wrap", "word", "-font", segoe(10), "-padx", "12", "-pady", "10", "-background", "#ffffff",
               "-borderwidth", "1", "-relief", "solid", "-yscrollcommand", middle + ".vscroll set"});
    root.call({"ttk::scrollbar", middle + ".vscroll", "-orient", "vertical", "-command", notes + " yview"});
    root.call({"grid", notes, "-row", "1", "-column", "0", "-sticky", "nsew"});
    root.call({"grid", middle + ".vscroll", "-row", "1", "-column", "1", "-sticky", "ns"});
    root.call({"grid", "rowconfigure", middle, "1", "-weight", "1"});
    root.call({"grid", "columnconfigure", middle, "0", "-weight", "1"});
    // The text goes in before the widget is disabled: a disabled Tk text ignores inserts,
    // including those made by the program.
    root.call({notes, "insert", "1.0", update.release_notes});
    root.call({notes, "configure", "-state", "disabled"});

    const std::string footer = top + ".footer";
    root.call({"ttk::frame", footer, "-padding", "20 9 20 18"});
    root.call({"grid", footer, "-row", "2", "-column", "0", "-sticky", "ew"});
    root.call({"ttk::label", footer + ".note", "-text", "ZIP zostanie pobrany i zweryfikowany, ale nie będzie instalowany.",
               "-font", segoe(9), "-anchor", "w"});
    root.call({"pack", footer + ".note", "-side", "top", "-anchor", "w", "-pady", "0 6"});
    const std::string buttons = footer + ".buttons";
    root.call({"ttk::frame", buttons});
    root.call({"pack", buttons, "-side", "top", "-fill", "x", "-pady", "9 0"});
    root.call({"ttk::button", dialog->download(), "-text", "Pobierz ZIP", "-command", dialog_command(top, "download")});
    root.call({"ttk::button", dialog->later(), "-text", "Później", "-command", dialog_command(top, "close")});
    root.call({"pack", dialog->download(), "-side", "right"});
    root.call({"pack", dialog->later(), "-side", "right", "-padx", "0 9"});
    root.set(dialog->progress_variable(), "");
    // The label and bar are created here but left unpacked, so they stay out of sight until a
    // download starts. The label follows the variable, so later texts need just a `set`.
    root.call({"ttk::label", dialog->progress_label(), "-textvariable", dialog->progress_variable(), "-anchor", "w"});
    root.call({"ttk::progressbar", dialog->bar(), "-maximum", "100", "-mode", "indeterminate"});

    root.define(dialog_command(top, "close"), [dialog](const TclWords&) {
        dialog->close_dialog();
        return std::string();
    });
    root.define(dialog_command(top, "download"), [dialog](const TclWords&) {
        dialog->choose_and_download();
        return std::string();
    });
    root.define(dialog_command(top, "poll"), [dialog](const TclWords&) {
        dialog->poll_download();
        return std::string();
    });
    // Lets a script ask whether a download is running, as "1" or "0".
    root.define(dialog_command(top, "downloading"), [dialog](const TclWords&) {
        return std::string(dialog->downloading ? "1" : "0");
    });
    root.call({"wm", "protocol", top, "WM_DELETE_WINDOW", dialog_command(top, "close")});
    // Enter downloads (through the save dialog), Escape is "Później".
    bind_dialog_keys(root, top, dialog->download(), dialog_command(top, "close"));
    return top;
}

}  // namespace veltrona::validator
