#pragma once
// The details of one finding: caption, account, readable description and the diagnostic
// block, with a button that copies everything.

#include "model/result.h"
#include "platform/tk_interpreter.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace veltrona::validator {

// "Konto: 201-1 — Rozrachunki", "Konto: 201-1" without a name, empty without a number.
std::string issue_account_caption(const model::Issue& issue);
// The message without " (konto {number})", which the caption shows apart.
std::string issue_display_description(const model::Issue& issue);
// "Plik: ...", "Pole XML: ...", ..., "Oryginalny komunikat techniczny:" and the text.
std::string issue_technical_details(const model::FileResult& file_result, const model::Issue& issue);
// "{level} · {category} · wiersz {line}", "nieznany" for a missing line or line 0.
std::string issue_caption_line(const model::Issue& issue);
// What "Kopiuj szczegóły" puts on the clipboard.
std::string issue_copy_text(const model::FileResult& file_result, const model::Issue& issue);

// The wrap width of the description for a header of the given width.
inline int issue_wrap_width(int header_width) {
    return header_width - 36 > 320 ? header_width - 36 : 320;
}

// Opens the dialog over the main window on the finding at `index` of `file_result` and returns
// its path at once; not modal. "Poprzedni" and "Następny" walk the file's findings in the
// dialog. `icon` is the main window's icon image.
std::string show_issue_dialog(platform::TkInterpreter& root, std::shared_ptr<const model::FileResult> file_result,
                              std::size_t index, const std::optional<std::string>& icon = std::nullopt);

}  // namespace veltrona::validator
