#pragma once
// The windowed program's start: the window inside a guard, and a small per-user log of
// each start, normal close and failure.

#include "platform/tk_interpreter.h"
#include "validator/main_window.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace veltrona::validator {

// {LOCALAPPDATA, else TEMP, else the home folder}/Veltrona_Dane/startup.log
std::filesystem::path log_file();

// Appends "2025-03-14T09:05:33  {event}" and a line end. Never fails.
void log_event(const std::string& event);

// An error box naming where the details were logged. Never fails. `prepare` runs on the
// box's own interpreter before the box is shown.
void show_startup_error(const std::string& details,
                        const std::function<void(platform::TkInterpreter&)>& prepare = {});

// Runs the window once: 0 after a normal close, 1 after a failure (logged, written to the
// error stream and, with `popup_errors`, shown in a box).
int run_app(bool popup_errors = true, const WindowServices& services = {},
            const std::vector<std::filesystem::path>& files = {});

}  // namespace veltrona::validator
