/*
 * Wraps a Tcl interpreter with Tk, converting between std::string and Tcl objects at the boundary.
 * Errors cross it both ways: a failed Tcl command leaves its message in the interpreter, where
 * last_error picks it up for a TclError, and a std::exception from a C++ command becomes a Tcl
 * error in dispatch. Commands share the interpreter's single result, so it is copied out before
 * anything else runs.
 */
#include "platform/tk_interpreter.h"

#include "platform/errors.h"
#include "platform/user_folders.h"
#include "platform/utf8_path.h"

#include <tcl.h>
#include <tk.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <tuple>

namespace veltrona::platform {
namespace {

using Command = TkInterpreter::Command;

// The new object has no references yet: the caller must count one, or hand it to a Tcl function
// that takes it over.
Tcl_Obj* new_string(std::string_view text) {
    return Tcl_NewStringObj(text.data(), static_cast<int>(text.size()));
}

std::string string_of(Tcl_Obj* object) {
    int length = 0;
    const char* bytes = Tcl_GetStringFromObj(object, &length);
    return std::string(bytes, static_cast<std::size_t>(length));
}

// The error left in the interpreter by the last failed command.
TclError last_error(Tcl_Interp* interp) {
    // Both texts are copied, since the next command or the interpreter's deletion would invalidate
    // them.
    std::string message = Tcl_GetStringResult(interp);
    const char* trace = Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY);
    return TclError(message, trace != nullptr ? trace : message);
}

int dispatch(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    const auto& command = *static_cast<const Command*>(data);
    TclWords arguments;
    // objv[0] is the command's own name, so three words from Tcl become two arguments.
    arguments.reserve(static_cast<std::size_t>(objc > 0 ? objc - 1 : 0));
    for (int i = 1; i < objc; ++i) arguments.push_back(string_of(objv[i]));
    try {
        std::string result = command(arguments);
        Tcl_SetObjResult(interp, new_string(result));
        return TCL_OK;
    } catch (const std::exception& error) {
        // The exception ends here as text, because it must not unwind through Tcl's C frames.
        std::string text = exception_type_name(error) + ": " + error.what();
        Tcl_SetObjResult(interp, new_string(text));
        return TCL_ERROR;
    }
}

// Tcl calls this when the command is deleted or replaced, or when its interpreter goes, so
// whatever the function captured must live until then.
void release_command(ClientData data) {
    std::unique_ptr<Command> owned(static_cast<Command*>(data));
}

// Tcl's and Tk's own scripts shipped in "lib/" beside the program (as on Windows, where no
// system copy exists) come before any other; elsewhere Tcl finds the system's.
void use_shipped_library_scripts(Tcl_Interp* interp) {
    const std::filesystem::path shipped = program_folder() / "lib";
    std::error_code error;
    for (const auto& [variable, folder, script] :
         {std::tuple{"tcl_library", "tcl8.6", "init.tcl"}, std::tuple{"tk_library", "tk8.6", "tk.tcl"}}) {
        // Looks for the script itself, so an absent or incomplete folder leaves Tcl's usual search
        // in place.
        if (!std::filesystem::is_regular_file(shipped / folder / script, error)) continue;
        Tcl_SetVar(interp, variable, utf8_of(shipped / folder).c_str(), TCL_GLOBAL_ONLY);
    }
}

}  // namespace

TkInterpreter::TkInterpreter() {
    static std::once_flag located;
    // Process-wide preparation that has to precede the first interpreter; later objects skip it.
    std::call_once(located, [] { Tcl_FindExecutable(nullptr); });
    interp_ = Tcl_CreateInterp();
    // Keeps the interpreter's memory valid past Tcl_DeleteInterp, until the matching Tcl_Release.
    Tcl_Preserve(interp_);
    // Has to come before Tcl_Init and Tk_Init, which find their scripts through these variables.
    use_shipped_library_scripts(interp_);
    if (Tcl_Init(interp_) != TCL_OK || Tk_Init(interp_) != TCL_OK) {
        TclError error = last_error(interp_);
        Tcl_DeleteInterp(interp_);
        Tcl_Release(interp_);
        interp_ = nullptr;
        throw error;
    }
}

TkInterpreter::~TkInterpreter() {
    if (interp_ == nullptr) return;
    // The widgets go while the interpreter still works, so their destroy bindings can run.
    if (main_window_exists()) Tcl_EvalEx(interp_, "destroy .", -1, TCL_EVAL_GLOBAL);
    Tcl_DeleteInterp(interp_);
    Tcl_Release(interp_);
}

std::string TkInterpreter::call(const TclWords& words) {
    std::vector<Tcl_Obj*> objects;
    objects.reserve(words.size());
    for (const auto& word : words) {
        Tcl_Obj* object = new_string(word);
        // Tcl_EvalObjv expects its words to be referenced by the caller for the whole call.
        Tcl_IncrRefCount(object);
        objects.push_back(object);
    }
    int status = Tcl_EvalObjv(interp_, static_cast<int>(objects.size()), objects.data(), TCL_EVAL_GLOBAL);
    // Released before the status check, so a throw leaks nothing; the result is held by the
    // interpreter and stays.
    for (Tcl_Obj* object : objects) Tcl_DecrRefCount(object);
    if (status != TCL_OK) throw last_error(interp_);
    return string_of(Tcl_GetObjResult(interp_));
}

std::string TkInterpreter::eval(std::string_view script) {
    if (Tcl_EvalEx(interp_, script.data(), static_cast<int>(script.size()), TCL_EVAL_GLOBAL) != TCL_OK)
        throw last_error(interp_);
    return string_of(Tcl_GetObjResult(interp_));
}

void TkInterpreter::define(const std::string& name, Command command) {
    auto owned = std::make_unique<Command>(std::move(command));
    // Tcl owns the function from here on and frees it when the command is deleted.
    Tcl_CreateObjCommand(interp_, name.c_str(), dispatch, owned.release(), release_command);
}

std::string TkInterpreter::get(const std::string& variable) {
    // TCL_LEAVE_ERR_MSG puts the reason into the interpreter's result, where last_error looks for
    // it.
    const char* value = Tcl_GetVar(interp_, variable.c_str(), TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG);
    if (value == nullptr) throw last_error(interp_);
    return value;
}

void TkInterpreter::set(const std::string& variable, const std::string& value) {
    Tcl_Obj* object = new_string(value);
    if (Tcl_SetVar2Ex(interp_, variable.c_str(), nullptr, object, TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG) == nullptr)
        throw last_error(interp_);
}

bool TkInterpreter::main_window_exists() const {
    return Tk_MainWindow(interp_) != nullptr;
}

bool TkInterpreter::do_one_event(bool wait) {
    return Tcl_DoOneEvent(wait ? TCL_ALL_EVENTS : (TCL_ALL_EVENTS | TCL_DONT_WAIT)) != 0;
}

void TkInterpreter::run_until_closed() {
    while (main_window_exists()) Tcl_DoOneEvent(TCL_ALL_EVENTS);
}

TclWords split_tcl_list(std::string_view list) {
    Tcl_Obj* object = new_string(list);
    Tcl_IncrRefCount(object);
    int count = 0;
    Tcl_Obj** elements = nullptr;
    // With no interpreter given, Tcl leaves no message, so the exception brings its own. The
    // elements belong to the list object and are copied before it is released.
    if (Tcl_ListObjGetElements(nullptr, object, &count, &elements) != TCL_OK) {
        Tcl_DecrRefCount(object);
        throw TclError("malformed Tcl list", {});
    }
    TclWords words;
    words.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) words.push_back(string_of(elements[i]));
    Tcl_DecrRefCount(object);
    return words;
}

std::string make_tcl_list(const TclWords& words) {
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    Tcl_IncrRefCount(list);
    for (const auto& word : words) Tcl_ListObjAppendElement(nullptr, list, new_string(word));
    // Asking for the string form makes Tcl add the quoting: the words a and b c give a {b c},
    // which split_tcl_list takes apart again.
    std::string text = string_of(list);
    Tcl_DecrRefCount(list);
    return text;
}

}  // namespace veltrona::platform
