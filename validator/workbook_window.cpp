// "Zapisz do Excela": the results of the last run as one workbook (outputs/xlsx_workbook.h),
// at a place asked for with the save dialog and written on a worker while the window shows that
// it is busy, as the report is.

#include "outputs/xlsx_table.h"
#include "outputs/xlsx_workbook.h"
#include "platform/errors.h"
#include "platform/local_time.h"
#include "platform/polish_plural.h"
#include "platform/tk_interpreter.h"
#include "platform/utf8_path.h"
#include "validator/main_window.h"
#include "validator/message_box.h"

#include <exception>
#include <system_error>

namespace veltrona::validator {

void App::save_workbook() {
    // With no results there is nothing to write, and while busy a second save must not start,
    // because it would replace workbook_worker_.
    if (results.empty() || busy) return;
    const std::string chosen = root->call(
        {"tk_getSaveFile", "-parent", ".", "-title", "Zapisz wyniki do skoroszytu Excela", "-defaultextension", ".xlsx",
         "-filetypes", platform::make_tcl_list({platform::make_tcl_list({"Skoroszyt Excela", "*.xlsx"})}),
         "-initialfile", "wyniki_JPK_KR_PD_" + platform::local_time_text("%Y%m%d_%H%M%S") + ".xlsx"});
    // Tk returns an empty string when the dialog is cancelled. No state has changed yet, so there
    // is nothing to undo.
    if (chosen.empty()) return;
    saving_workbook = true;
    set_busy(true);
    set_state(report_btn, false);
    set_state(workbook_btn, false);
    set_busy_cursor(true);
    set_status("Zapisywanie skoroszytu Excela (" +
               platform::counted(static_cast<std::int64_t>(results.size()), platform::kFiles) + ")...");
    // The lambda captures its own results list, run and queue instead of this, so the worker
    // touches no App member or widget. Assigning over a std::jthread that is still joinable would
    // first wait for it, here on the calling thread.
    workbook_worker_ = std::jthread([written = results, chosen, run = last_run, queue = messages]() mutable {
        outputs::ResultRefs refs;
        for (const auto& result : written) {
            refs.push_back(std::cref(*result));
            // The first non-empty schema hash fills a gap in the run: with hashes "", "ab", "cd"
            // the run gets "ab". Only the worker's copy changes, hence mutable.
            if (run.schema_sha256.empty()) run.schema_sha256 = result->schema_sha256;
        }
        try {
            outputs::write_xlsx_workbook(refs, run, platform::path_of_utf8(chosen));
            // The outcome travels as a message whose text is the path on success and the error
            // text on failure.
            queue->post({.kind = WindowEvent::workbook_saved, .text = chosen});
        } catch (const std::system_error& error) {  // platform::FileError among them
            queue->post({.kind = WindowEvent::workbook_error, .text = error.what()});
        } catch (const outputs::XlsxError& error) {
            // The specific handlers precede std::exception so that their messages are shown
            // without the type name prefix.
            queue->post({.kind = WindowEvent::workbook_error, .text = error.what()});
        } catch (const std::exception& error) {
            queue->post({.kind = WindowEvent::workbook_error,
                         .text = platform::exception_type_name(error) + ": " + error.what()});
        }
    });
}

void App::finish_workbook(const WindowMessage& message) {
    // Undoes what save_workbook set, for either outcome and before a message box opens.
    saving_workbook = false;
    set_busy(false);
    set_busy_cursor(false);
    set_state(report_btn, true);
    set_state(workbook_btn, true);
    if (message.kind == WindowEvent::workbook_error) {
        set_status("Nie udało się zapisać skoroszytu Excela.");
        message_box(*root, ".", "error", "Błąd zapisu", message.text);
        return;
    }
    set_status("Zapisano skoroszyt Excela: " + message.text);
    message_box(*root, ".", "info", "Gotowe",
                "Zapisano skoroszyt Excela (" +
                    platform::counted(static_cast<std::int64_t>(results.size()), platform::kFiles) + ").\n" +
                    message.text);
}

}  // namespace veltrona::validator
