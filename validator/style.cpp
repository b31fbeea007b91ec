// The window's theme and named styles in the brand colours.
#include "validator/list_rows.h"
#include "validator/main_window.h"

namespace veltrona::validator {

// Plain Tk does not read ttk styles, so the root window's background is set on its own here.
// Styles with a dotted name fall back to the part after the dot: "Header.TFrame" takes whatever it
// does not set from "TFrame".
void App::setup_style() {
    auto& tk = *root;
    tk.call({".", "configure", "-background", bg});
    // Asking ttk for a theme it does not have is a Tcl error, so the list is looked at first;
    // without "clam" the current theme stays and the styles below are laid over it.
    auto themes = platform::split_tcl_list(tk.call({"ttk::style", "theme", "names"}));
    if (std::find(themes.begin(), themes.end(), "clam") != themes.end()) tk.call({"ttk::style", "theme", "use", "clam"});

    const std::string body10 = font_spec(fonts.body, 10);
    const std::string body9 = font_spec(fonts.body, 9);
    // Takes the options by value because it puts the command in front of them: configure("TFrame",
    // {"-background", bg}) becomes the words ttk::style configure TFrame -background and the
    // colour.
    auto configure = [&](const std::string& style, platform::TclWords options) {
        options.insert(options.begin(), {"ttk::style", "configure", style});
        tk.call(options);
    };
    configure("TFrame", {"-background", bg});
    configure("Header.TFrame", {"-background", "#ffffff"});
    configure("Header.TLabel", {"-background", "#ffffff", "-foreground", navy});
    configure("HeaderSub.TLabel", {"-background", "#ffffff", "-foreground", "#777187", "-font", body9});
    configure("TLabel", {"-background", bg, "-foreground", text_color, "-font", body10});
    configure("Title.TLabel", {"-background", "#ffffff", "-foreground", navy, "-font", font_spec(fonts.heading, 18, true)});
    configure("Subtitle.TLabel", {"-background", bg, "-foreground", "#736d82", "-font", body9});
    configure("Panel.TLabel", {"-background", "#ffffff", "-foreground", navy, "-font", font_spec(fonts.heading, 10, true)});
    configure("Panel.TFrame", {"-background", "#ffffff"});
    configure("TButton", {"-background", "#ffffff", "-foreground", navy, "-font", body10, "-bordercolor", "#d9d5e1",
                          "-lightcolor", "#ffffff", "-darkcolor", "#d9d5e1", "-padding", "12 7"});
    configure("Accent.TButton", {"-background", navy, "-foreground", "#ffffff", "-font", font_spec(fonts.heading, 10, true),
                                 "-bordercolor", navy, "-lightcolor", navy, "-darkcolor", navy, "-padding", "18 8"});
    configure("Brand.TCheckbutton", {"-background", bg, "-foreground", navy, "-font", body10, "-padding", "6 4"});
    configure("Notice.TFrame", {"-background", "#fbf4e4"});
    configure("Notice.TLabel", {"-background", "#fbf4e4", "-foreground", "#6b4d09", "-font", body9});
    configure("Panel.TCheckbutton", {"-background", "#ffffff", "-foreground", navy, "-font", body10});
    // A Treeview's row height is a fixed number of pixels that does not follow its font, so it is
    // worked out from the same font the rows use; change the two together. The field background
    // fills the area below the last row.
    configure("Treeview", {"-background", "#ffffff", "-foreground", text_color, "-font", body10, "-fieldbackground",
                           "#ffffff", "-bordercolor", "#e8e5ed", "-rowheight",
                           std::to_string(list_row_height(tk, body10, false))});
    configure("Brand.Horizontal.TProgressbar", {"-background", navy, "-troughcolor", "#ece9f1", "-bordercolor", "#d9d5e1",
                                                "-lightcolor", navy, "-darkcolor", navy});
    configure("Treeview.Heading", {"-background", "#f2f0f5", "-foreground", navy, "-font",
                                   font_spec(fonts.heading, 10, true), "-padding", "5 7"});

    using platform::make_tcl_list;
    // State-dependent values override the ones set by configure. ttk takes the first state that
    // matches, so the order inside a list counts: for the Treeview "selected focus" has to stand
    // before "selected" alone, or the darker colour would not show.
    auto map = [&](const std::string& style, platform::TclWords options) {
        options.insert(options.begin(), {"ttk::style", "map", style});
        tk.call(options);
    };
    // "disabled" stands before "active", so a disabled button keeps its grey with the pointer over
    // it.
    map("TButton", {"-background", make_tcl_list({"disabled", "#f1f0f3", "active", "#f2eef5"}), "-foreground",
                    make_tcl_list({"disabled", "#85818c"})});
    map("Accent.TButton", {"-background", make_tcl_list({"disabled", "#aaa6bd", "active", "#4b467b"}), "-foreground",
                           make_tcl_list({"disabled", "#eeeeee", "active", "#ffffff"})});
    // Keeps the resting colours under the pointer, where the theme's own "active" colour would
    // otherwise show through.
    map("Brand.TCheckbutton", {"-background", make_tcl_list({"active", bg}), "-foreground", make_tcl_list({"active", navy})});
    map("Panel.TCheckbutton", {"-background", make_tcl_list({"active", "#ffffff"})});
    // The findings list's filters read as fields, not as greyed-out ones.
    map("TCombobox", {"-fieldbackground", make_tcl_list({"readonly", "#ffffff"})});
    // The list with the keyboard's focus shows its current row darker, and that row even when
    // it is not chosen: which of the two lists the keys move is visible.
    map("Treeview", {"-background",
                     make_tcl_list({make_tcl_list({"selected", "focus"}), "#d9c79c", "selected", "#ece5d5", "focus",
                                    "#ebe8f3"}),
                     "-foreground", make_tcl_list({"selected", navy})});
}

}  // namespace veltrona::validator
