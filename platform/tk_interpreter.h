#pragma once
// A Tcl interpreter with Tk loaded, driven from C++. Commands are given as lists of words,
// so no text from outside (a file name, a message) is ever parsed as a script. The
// interpreter and its widgets belong to the thread that created it.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct Tcl_Interp;

namespace veltrona::platform {

// A failed Tcl command: its message and Tcl's own trace of the calls that led to it.
class TclError : public std::runtime_error {
public:
    TclError(const std::string& message, std::string trace) : std::runtime_error(message), trace_(std::move(trace)) {}
    const std::string& trace() const { return trace_; }

private:
    std::string trace_;
};

using TclWords = std::vector<std::string>;

class TkInterpreter {
public:
    // Loads Tcl and Tk and creates the main window ".". Throws TclError (no display, say).
    TkInterpreter();
    ~TkInterpreter();
    TkInterpreter(const TkInterpreter&) = delete;
    TkInterpreter& operator=(const TkInterpreter&) = delete;

    // Runs one command whose words are taken as they are; returns its result.
    std::string call(const TclWords& words);
    // Runs a script written in the program itself (never one built from outside text).
    std::string eval(std::string_view script);

    // A Tcl command implemented in C++. It receives the words after its name; what it
    // returns becomes the command's result; an exception becomes a Tcl error.
    using Command = std::function<std::string(const TclWords& arguments)>;
    void define(const std::string& name, Command command);

    std::string get(const std::string& variable);
    void set(const std::string& variable, const std::string& value);

    // True while the main window "." exists.
    bool main_window_exists() const;
    // Handles one pending event; with `wait`, sleeps until one arrives. Returns whether
    // an event was handled.
    bool do_one_event(bool wait);
    // Runs the event loop until the main window has been destroyed.
    void run_until_closed();

private:
    Tcl_Interp* interp_ = nullptr;
};

// The words of a Tcl list, and a Tcl list of words. Throw TclError for a malformed list.
TclWords split_tcl_list(std::string_view list);
std::string make_tcl_list(const TclWords& words);

}  // namespace veltrona::platform
