// The window's comparison of a correction with its original: the chosen file on the list is
// the correction, the original is asked for, and the two are compared on a worker while the
// window stays responsive. The comparison becomes a row under the files (replacing an earlier
// one) and, through the rows of checks across files, a section of the saved report.

#include "compare/correction_comparison.h"
#include "platform/tk_interpreter.h"
#include "platform/utf8_path.h"
#include "validator/main_window.h"
#include "validator/message_box.h"

#include <exception>
#include <filesystem>
#include <memory>

namespace veltrona::validator {

namespace fs = std::filesystem;

void App::compare_with_original() {
    if (busy) return;
    const auto row = selected_file_row();
    if (!row || static_cast<std::size_t>(*row) >= files.size()) {
        set_status("Zaznacz na liście korektę, którą chcesz porównać z plikiem pierwotnym.");
        return;
    }
    const fs::path correction = files[static_cast<std::size_t>(*row)];
    const std::string chosen = root->call(
        {"tk_getOpenFile", "-parent", ".", "-title",
         "Wybierz plik pierwotny, który koryguje plik " + platform::utf8_of(correction.filename()), "-filetypes",
         platform::make_tcl_list({platform::make_tcl_list({"Pliki XML", "*.xml *.XML"})})});
    if (chosen.empty()) return;
    std::error_code error;
    fs::path original = fs::weakly_canonical(fs::absolute(platform::path_of_utf8(chosen), error), error);
    if (error) original = fs::absolute(platform::path_of_utf8(chosen)).lexically_normal();
    if (original == correction) {
        set_status("Plik pierwotny i korekta to ten sam plik; wybierz plik, który korekta poprawia.");
        return;
    }
    comparing = true;
    set_busy(true);
    set_busy_cursor(true);
    set_state(report_btn, false);
    set_state(compare_btn, false);
    set_status("Porównywanie korekty " + platform::utf8_of(correction.filename()) + " z plikiem pierwotnym " +
               platform::utf8_of(original.filename()) + "...");
    compare_worker_ = std::jthread([original, correction, queue = messages] {
        try {
            auto compared = std::make_shared<const model::CrossFileResult>(compare::compare_correction(original, correction));
            queue->post({.kind = WindowEvent::comparison_result, .cross_file = std::move(compared)});
        } catch (const std::exception& failure) {
            queue->post({.kind = WindowEvent::comparison_error, .text = failure.what()});
        }
    });
}

void App::finish_comparison(const WindowMessage& message) {
    comparing = false;
    set_busy(false);
    set_busy_cursor(false);
    set_state(report_btn, true);
    set_state(compare_btn, true);
    if (message.kind == WindowEvent::comparison_error) {
        set_status("Nie udało się porównać korekty z plikiem pierwotnym.");
        message_box(*root, ".", "error", "Błąd porównania", message.text);
        return;
    }
    // A later comparison replaces the earlier one.
    std::erase_if(cross_file_rows, [](const CrossFileRow& row) { return row.id == kCorrectionRow; });
    if (root->call({file_tree, "exists", kCorrectionRow}) == "1") root->call({file_tree, "delete", kCorrectionRow});
    show_cross_file_result(*message.cross_file);
    set_status(std::string(compare::COMPARISON_TITLE) + ": " + model::comparison_summary(*message.cross_file->comparison) +
               ". Zapisz raport HTML, aby zobaczyć listę różnic.");
}

}  // namespace veltrona::validator
