#include "validator/startup.h"

#include "platform/errors.h"
#include "platform/local_time.h"
#include "platform/user_folders.h"
#include "platform/utf8_path.h"
#include "validator/message_box.h"

#include <fstream>
#include <iostream>

namespace veltrona::validator {
namespace fs = std::filesystem;

namespace {

// The kind of the error, its message and, for toolkit errors, Tcl's chain of calls.
std::string describe(const std::exception& error) {
    std::string text = platform::exception_type_name(error) + ": " + error.what() + "\n";
    if (const auto* tcl = dynamic_cast<const platform::TclError*>(&error); tcl != nullptr && !tcl->trace().empty())
        text += tcl->trace() + "\n";
    return text;
}

}  // namespace

fs::path log_file() {
    auto base = platform::environment_folder("LOCALAPPDATA");
    if (!base) base = platform::environment_folder("TEMP");
    return base.value_or(platform::home_folder()) / "Veltrona_Dane" / "startup.log";
}

void log_event(const std::string& event) {
    try {
        fs::path path = log_file();
        std::error_code error;
        fs::create_directories(path.parent_path(), error);
        if (error) return;
        std::ofstream log(path, std::ios::app | std::ios::binary);
        if (!log) return;
        log << platform::local_time_text("%Y-%m-%dT%H:%M:%S") << "  " << event << "\n";
    } catch (...) {
        // The log is a help, never a reason to stop.
    }
}

void show_startup_error(const std::string& details, const std::function<void(platform::TkInterpreter&)>& prepare) {
    (void)details;  // the box names the log; the details stay there
    try {
        platform::TkInterpreter tk;
        if (prepare) prepare(tk);
        tk.call({"wm", "withdraw", "."});
        message_box(tk, ".", "error", "JPK_KR_PD - blad uruchomienia",
                    "Program nie mogl sie uruchomic.\n\nSzczegoly zapisano tutaj:\n" + platform::utf8_of(log_file()) +
                        "\n\nUruchom DIAGNOSTYKA_Windows.bat, jezeli problem sie powtarza.");
    } catch (...) {
        // Without a toolkit there is no box; the log keeps the details.
    }
}

int run_app(bool popup_errors, const WindowServices& services, const std::vector<std::filesystem::path>& files) {
    log_event("START app");
    std::string details;
    try {
        gui(services, files);
        log_event("STOP app (normal close)");
        return 0;
    } catch (const std::exception& error) {
        details = describe(error);
    } catch (...) {
        details = "nieznany błąd\n";
    }
    log_event("START/GUI ERROR: " + details);
    std::cerr << details << std::flush;
    if (popup_errors) show_startup_error(details, services.prepare_interpreter);
    return 1;
}

}  // namespace veltrona::validator
