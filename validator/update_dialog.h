#pragma once
// The offer of a newer version: what is installed and offered, the release notes, and
// the download of the verified ZIP package to a file the user chooses.

#include "platform/https_client.h"
#include "platform/tk_interpreter.h"
#include "updates/update_check.h"

#include <cstdint>
#include <optional>
#include <string>

namespace veltrona::validator {

// "Pobieranie ZIP: 5.0 z 10.0 MB", or "Pobieranie ZIP: 3.2 MB" without a usable total.
std::string download_progress_text(std::uint64_t received, std::optional<std::uint64_t> total);

// Opens the dialog over the main window, gives it the focus and returns its path at
// once; not modal. `icon` is the main window's icon image; the download goes through
// `connection`.
std::string show_update_dialog(platform::TkInterpreter& root, const updates::UpdateInfo& update,
                               const std::optional<std::string>& icon = std::nullopt,
                               const platform::HttpsConnection& connection = {});

}  // namespace veltrona::validator
