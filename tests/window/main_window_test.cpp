// The main window as built: texts, sizes, columns, tags, styles and fonts, read back from
// the real Tk widgets; and the file list as the user builds it.
#include "window/window_fixture.h"

#include "validator/typography.h"

namespace veltrona::testing {
namespace {

namespace fs = std::filesystem;
using platform::make_tcl_list;
using platform::split_tcl_list;

using MainWindow = WindowTest;

// Widget state is read back through Tcl commands, so sizes, colours and counts arrive as strings
// and are compared as strings: a width is "1150", and a two-part answer such as the minimum size
// is "920 650". Widgets are addressed either by a fixed path or by the path the window object
// holds for them.
TEST_F(MainWindow, OpensWithItsTitleSizeTextsAndInitialState) {
    auto& window = open();
    EXPECT_EQ(tk().call({"wm", "title", "."}), "Veltrona");
    // The test display is 1920 x 1080.
    EXPECT_EQ(tk().call({"winfo", "width", "."}), "1150");
    EXPECT_EQ(tk().call({"winfo", "height", "."}), "850");
    EXPECT_EQ(tk().call({"wm", "minsize", "."}), "920 650");

    struct Text {
        std::string widget;
        std::string text;
    };
    // The vector is a temporary, but the range-for keeps it alive until the loop ends, so the
    // references bound to its elements stay valid.
    for (const auto& [widget, text] : std::vector<Text>{
             {".outer.header.titles.title", "Veltrona"},
             {".outer.header.titles.subtitle", "XSD MF  |  ZOiS i zapisy  |  salda  |  znaczniki PD i RPD  |  raport HTML"},
             {window.add_files_btn, "Dodaj pliki XML"},
             {window.add_folder_btn, "Dodaj folder"},
             {window.clear_btn, "Wyczyść listę"},
             {window.validate_btn, "ZWERYFIKUJ"},
             {window.xsd_check, "Tylko kontrole księgowe (bez walidacji XSD)"},
             {".outer.caption.title", "PLIKI I WYNIKI KONTROLI"},
             {".outer.panes.issues.caption",
              "NIEPRAWIDŁOWOŚCI WYBRANEGO PLIKU — dwukrotne kliknięcie otwiera szczegóły techniczne"},
             {window.report_btn, "Zapisz raport HTML"},
             {window.open_btn, "Otwórz raport HTML"},
             {".outer.reports.privacy", "Pliki podatników pozostają na tym komputerze."},
         }) {
        EXPECT_EQ(tk().call({widget, "cget", "-text"}), text) << widget;
    }
    EXPECT_EQ(window.status(), "Wybierz plik XML, aby rozpocząć weryfikację.");
    EXPECT_EQ(window.summary(), "0 plików · brak wyników");
    EXPECT_FALSE(window.without_xsd());
    // Before any run there are no results, so both report buttons start disabled. The validate
    // button is enabled even though the file list is still empty.
    EXPECT_FALSE(enabled(window.report_btn));
    EXPECT_FALSE(enabled(window.open_btn));
    EXPECT_TRUE(enabled(window.validate_btn));

    // The header logo is the project's image; the window carries the sign as its icon.
    ASSERT_TRUE(window.logo_image.has_value());
    // The assertion above leaves the test when the optional is empty, so it must stay ahead of the
    // dereference here. The same pairing guards the icon below.
    EXPECT_EQ(tk().call({".outer.header.logo", "cget", "-image"}), *window.logo_image);
    ASSERT_TRUE(window.app_icon.has_value());
    EXPECT_EQ(tk().call({"image", "width", *window.app_icon}), "64");
    EXPECT_EQ(tk().call({".outer.rule", "cget", "-background"}), "#ab9160");
    EXPECT_EQ(tk().call({".outer.rule", "cget", "-height"}), "2");

    // Menu "Pomoc" with its two entries.
    EXPECT_EQ(tk().call({".menubar", "entrycget", "0", "-label"}), "Pomoc");
    // Entries are addressed by position, counted from 0. A tear-off line in the menu would take
    // index 0 and shift both labels, so these checks also need the menu to have none.
    EXPECT_EQ(tk().call({window.help_menu, "entrycget", "0", "-label"}), "Sprawdź aktualizacje");
    EXPECT_EQ(tk().call({window.help_menu, "entrycget", "1", "-label"}), "O programie");
    // Invoking the entry runs its command within this call, so the message box it asks for is
    // already recorded when the next line reads the calls. The size is asserted before the first
    // record is used.
    tk().call({window.help_menu, "invoke", "1"});
    auto boxes = recorded_calls(tk(), "tk_messageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].option("-title"), "O programie");
    EXPECT_EQ(boxes[0].option("-message"),
              "Veltrona 3.0.2\nJPK_KR_PD(1), XSD v1-1\n\nPliki podatników pozostają na tym komputerze.");
}

TEST_F(MainWindow, RegionsKeepTheirPaddingGapsAndOrder) {
    auto& window = open();
    // Turns the answer of "pack info", a flat list of option and value in turn, into a map from
    // option name to value.
    auto pack = [&](const std::string& widget) {
        auto words = split_tcl_list(tk().call({"pack", "info", widget}));
        std::map<std::string, std::string> info;
        // The words are taken in pairs. Writing the bound as i + 1 < size keeps words[i + 1] in
        // range for an empty or odd-length list, where size - 1 on an unsigned value could wrap
        // round.
        for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
            std::string value;
            // A value can itself be a list, so it is split again and joined with single spaces.
            // For "-pady {5 0}" the word is "5 0", its parts are "5" and "0", and the stored value
            // is "5 0" again, whatever form Tk used to write the list.
            for (const auto& part : split_tcl_list(words[i + 1])) value += (value.empty() ? "" : " ") + part;
            info[words[i]] = value;
        }
        return info;
    };
    // The fields follow the pack options. In padx two numbers mean left and right, in pady top and
    // bottom; a single number holds for both sides. So "0 6" leaves 6 pixels to the right of the
    // report button, and "8 2" leaves 8 above the report bar and 2 below it.
    struct Placement {
        std::string widget, side, fill, expand, padx, pady;
    };
    for (const auto& p : std::vector<Placement>{
             {".outer.status", "bottom", "x", "0", "0", "5 0"},
             {".outer.reports", "bottom", "x", "0", "0", "8 2"},
             {window.report_btn, "left", "none", "0", "0 6", "0"},
             {".outer.reports.privacy", "right", "none", "0", "0", "0"},
             {".outer.header", "top", "x", "0", "0", "0"},
             {".outer.header.titles", "left", "x", "1", "0", "7 0"},
             {".outer.header.titles.subtitle", "top", "none", "0", "0", "3 0"},
             {".outer.header.logo", "right", "none", "0", "12 0", "0"},
             {".outer.rule", "top", "x", "0", "0", "2 8"},
             {".outer.actions", "top", "x", "0", "0", "0 7"},
             {window.add_files_btn, "left", "none", "0", "0 7", "0"},
             {window.add_folder_btn, "left", "none", "0", "0 7", "0"},
             {window.clear_btn, "left", "none", "0", "0 12", "0"},
             {window.validate_btn, "right", "none", "0", "0", "0"},
             {".outer.options", "top", "x", "0", "0", "0 7"},
             {window.xsd_check, "right", "none", "0", "12 0", "0"},
             {".outer.caption", "top", "x", "0", "0", "8 4"},
             {".outer.panes", "top", "both", "1", "0", "0 4"},
         }) {
        auto info = pack(p.widget);
        // Indexing the map yields an empty string for an option that Tk did not report, so a
        // missing option shows up as a failed comparison with the widget's path, not as an
        // exception.
        EXPECT_EQ(info["-side"], p.side) << p.widget;
        EXPECT_EQ(info["-fill"], p.fill) << p.widget;
        EXPECT_EQ(info["-expand"], p.expand) << p.widget;
        EXPECT_EQ(info["-padx"], p.padx) << p.widget;
        EXPECT_EQ(info["-pady"], p.pady) << p.widget;
    }
    // The bottom regions are laid out first, so that a small window keeps them.
    auto order = split_tcl_list(tk().call({"pack", "slaves", ".outer"}));
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], ".outer.status");
    EXPECT_EQ(order[1], ".outer.reports");
    // A ttk padding of one number applies to all four sides, two numbers are horizontal and
    // vertical, and four are left, top, right and bottom. The header's "13 3 12 3" thus has 13 on
    // the left but 12 on the right.
    for (const auto& [widget, padding] : std::vector<std::pair<std::string, std::string>>{
             {".outer", "20 12"}, {".outer.header", "13 3 12 3"}, {".outer.panes.files", "8"}, {".outer.panes.issues", "8"}})
        EXPECT_EQ(tk().call({widget, "cget", "-padding"}), padding) << widget;
    EXPECT_EQ(tk().call({".outer.header", "cget", "-style"}), "Header.TFrame");
    EXPECT_EQ(tk().call({".outer.panes.files", "cget", "-style"}), "Panel.TFrame");
    EXPECT_EQ(tk().call({".outer.caption.summary", "cget", "-style"}), "Subtitle.TLabel");
    EXPECT_EQ(tk().call({".outer.caption.title", "cget", "-font"}), validator::font_spec(window.fonts.heading, 10, true));

    // Made as small as allowed, the report bar and the status line stay on screen.
    tk().call({"wm", "geometry", ".", "920x650"});
    // Setting the geometry is a request that takes effect as events are handled, so the test waits
    // until the height really reads 650. The update that follows lets pending layout finish before
    // positions are measured.
    ASSERT_TRUE(pump_until(tk(), [&] { return tk().call({"winfo", "height", "."}) == "650"; }));
    tk().call({"update"});
    // Both elements of a braced list in a range-for must have one type, hence the explicit
    // std::string around the literal.
    for (const auto& widget : {window.report_btn, std::string(".outer.status")}) {
        // The root coordinate is the widget's top edge on the screen, so adding its height gives
        // its bottom edge. With the window's top at 100 the limit is 750: a widget at 720 that is
        // 30 high ends at 750 and still passes.
        int bottom = std::stoi(tk().call({"winfo", "rooty", widget})) + std::stoi(tk().call({"winfo", "height", widget}));
        int window_bottom = std::stoi(tk().call({"winfo", "rooty", "."})) + 650;
        EXPECT_LE(bottom, window_bottom) << widget;
    }
}

TEST_F(MainWindow, TablesHaveTheirColumnsModesAndTagColours) {
    auto& window = open();
    // Values are kept as strings to match Tk's answers. An empty minwidth means that it is not
    // checked, as for the columns of the issue table; the width is a lower bound or an exact
    // value, depending on the column.
    struct Column {
        std::string tree, key, heading, width, stretch, anchor, minwidth;
    };
    const std::string files = window.file_tree, issues = window.issue_tree;
    for (const auto& column : std::vector<Column>{
             {files, "file", "Plik XML", "300", "1", "w", "65"},
             {files, "folder", "Lokalizacja", "245", "0", "w", "65"},
             {files, "status", "Wynik", "138", "0", "center", "65"},
             {files, "xsd", "Zgodność XSD", "135", "0", "center", "65"},
             {files, "errors", "Błędy", "72", "0", "center", "65"},
             {files, "warnings", "Ostrzeżenia", "115", "0", "center", "65"},
             {issues, "level", "Poziom", "108", "0", "w", ""},
             {issues, "line", "Wiersz", "85", "0", "w", ""},
             {issues, "category", "Kategoria", "160", "0", "w", ""},
             {issues, "description", "Opis nieprawidłowości", "630", "1", "w", ""},
         }) {
        // The expectations below carry no message of their own, so this trace names the column in
        // a failure. The key alone is enough, since the two tables share no column key.
        SCOPED_TRACE(column.key);
        EXPECT_EQ(tk().call({column.tree, "heading", column.key, "-text"}), column.heading);
        EXPECT_EQ(tk().call({column.tree, "column", column.key, "-stretch"}), column.stretch);
        EXPECT_EQ(tk().call({column.tree, "column", column.key, "-anchor"}), column.anchor);
        if (!column.minwidth.empty()) {
            EXPECT_EQ(tk().call({column.tree, "column", column.key, "-minwidth"}), column.minwidth);
        }
        // A column that takes extra width may have grown with the window; a status column
        // is at least as wide as its longest text needs (StatusColumnsFitTheirLongestText...).
        int width = std::stoi(tk().call({column.tree, "column", column.key, "-width"}));
        // These are the columns widened to fit their texts. Together with the stretching ones,
        // "file" and "description", they are checked against a minimum, which leaves "folder" and
        // "category" to match exactly: "status" may be 138 or more, while "folder" must be 245.
        const bool fitted = column.key == "status" || column.key == "xsd" || column.key == "errors" ||
                            column.key == "warnings" || column.key == "level" || column.key == "line";
        if (column.stretch == "1" || fitted) {
            EXPECT_GE(width, std::stoi(column.width));
        } else {
            EXPECT_EQ(width, std::stoi(column.width));
        }
    }
    EXPECT_EQ(tk().call({files, "cget", "-show"}), "headings");
    // With "browse" at most one file can be selected at a time, which suits an issue table that
    // shows the issues of one chosen file. That table uses "extended", so several issue rows can
    // be selected together.
    EXPECT_EQ(tk().call({files, "cget", "-selectmode"}), "browse");
    EXPECT_EQ(tk().call({files, "cget", "-height"}), "9");
    EXPECT_EQ(tk().call({issues, "cget", "-show"}), "headings");
    EXPECT_EQ(tk().call({issues, "cget", "-selectmode"}), "extended");
    EXPECT_EQ(tk().call({issues, "cget", "-height"}), "7");

    const std::vector<std::pair<std::string, std::string>> tags = {
        {"pending", "#69657b"}, {"running", "#66549d"}, {"bad", "#a12b2b"}, {"warn", "#8c650c"}, {"good", "#11613a"}};
    for (const auto& [tag, colour] : tags) {
        EXPECT_EQ(tk().call({files, "tag", "configure", tag, "-foreground"}), colour) << tag;
        // The issue table sets colours for three of the five tags. For "pending" and "running",
        // which describe a file's progress, it must answer with an empty colour.
        bool issue_tag = tag == "bad" || tag == "warn" || tag == "good";
        EXPECT_EQ(tk().call({issues, "tag", "configure", tag, "-foreground"}), issue_tag ? colour : "") << tag;
    }
    // The split pane shares the height 3 : 2.
    EXPECT_EQ(tk().call({".outer.panes", "pane", ".outer.panes.files", "-weight"}), "3");
    EXPECT_EQ(tk().call({".outer.panes", "pane", ".outer.panes.issues", "-weight"}), "2");
}

// Every text a status column can show fits it whole, in the fonts the table draws with,
// also where those fonts are far wider than the widths the layout starts from.
TEST_F(MainWindow, StatusColumnsFitTheirLongestTextInTheFontsUsed) {
    struct Column {
        std::string tree, key;
        std::vector<std::string> texts;
    };
    // Tk keeps the scaling per display, for every interpreter of the process: it is put
    // back before the test ends so that later windows draw at the display's own.
    std::string display_scaling;
    // The order of the two passes matters: the first runs at the display's own scaling and records
    // it, and the second, at 2.5, restores that recorded value.
    for (const std::string scaling : {"", "2.5"}) {
        SCOPED_TRACE("tk scaling " + scaling);
        // The hook has to be in place before open(), so that the window is built with the scaling
        // already set. It captures the string by copy because the stored function outlives this
        // pass's loop variable. In the first pass it does nothing.
        services.prepare_interpreter = [scaling](platform::TkInterpreter& tk) {
            if (!scaling.empty()) tk.call({"tk", "scaling", scaling});
        };
        auto& window = open();
        tk().call({"update"});
        if (scaling.empty()) display_scaling = tk().call({"tk", "scaling"});
        // A lookup also searches the base styles, so it gives the font the rows are drawn with
        // even if "Treeview" does not set one itself. The assertion below stops the test if no
        // font was found, as there would be nothing to measure with.
        const std::string row_font = tk().call({"ttk::style", "lookup", "Treeview", "-font"});
        const std::string heading_font = tk().call({"ttk::style", "lookup", "Treeview.Heading", "-font"});
        ASSERT_FALSE(row_font.empty());
        // Gives the width of a text in pixels on the window's own display, so the scaling under
        // test is taken into account. The text travels as a separate argument, so its spaces need
        // no quoting.
        auto measure = [&](const std::string& font, const std::string& text) {
            return std::stoi(tk().call({"font", "measure", font, "-displayof", ".", text}));
        };
        // Each column is listed with the texts it must hold whole. The counters have no fixed
        // longest text, so a seven-digit count and a nine-digit line number stand for the widest
        // expected value.
        for (const auto& column : std::vector<Column>{
                 {window.file_tree, "status", {"DO WERYFIKACJI", "SPRAWDZANIE...", "PRZERWANO", "BŁĄD", "OSTRZEŻENIA", "BEZ XSD", "OK"}},
                 {window.file_tree, "xsd", {"TAK", "NIE", "NIE SPRAWDZANO", "—"}},
                 {window.file_tree, "errors", {"1234567"}},
                 {window.file_tree, "warnings", {"1234567"}},
                 {window.issue_tree, "level", {"BŁĄD", "OSTRZEŻENIE", "INFORMACJA"}},
                 {window.issue_tree, "line", {"123456789"}},
             }) {
            // One width has to serve both the cells and the heading. A cell text measuring 130
            // pixels needs a column of at least 138, while a heading of the same measure needs
            // 142.
            int width = std::stoi(tk().call({column.tree, "column", column.key, "-width"}));
            // A cell keeps 4 pixels of padding on either side of its text; a heading 5 and its border.
            for (const auto& text : column.texts) EXPECT_GE(width, measure(row_font, text) + 8) << column.key << ": " << text;
            std::string heading = tk().call({column.tree, "heading", column.key, "-text"});
            EXPECT_GE(width, measure(heading_font, heading) + 12) << column.key << ": " << heading;
        }
        // The scaling is put back while this pass's window is still open, then the window is
        // dropped, so that the next one starts from the display's own value.
        if (!scaling.empty()) {
            screenshot(".", "main_window_large_fonts.png");
            tk().call({"tk", "scaling", display_scaling});
        }
        app.reset();
    }
}

TEST_F(MainWindow, StylesThemeAndNamedFontsFollowTheBrand) {
    auto& window = open();
    const auto& fonts = window.fonts;
    EXPECT_EQ(tk().call({"ttk::style", "theme", "use"}), "clam");
    EXPECT_EQ(tk().call({".", "cget", "-background"}), "#f7f7fa");
    EXPECT_EQ(validator::current_typography(tk()), fonts);

    // Expected fonts are built from the families the window actually chose, so the checks hold on
    // a machine with other fonts installed. Sizes and weights stay fixed.
    auto body = [&](int size) { return validator::font_spec(fonts.body, size); };
    auto heading_bold = [&](int size) { return validator::font_spec(fonts.heading, size, true); };
    struct Option {
        std::string style, option, value;
    };
    for (const auto& [style, option, value] : std::vector<Option>{
             {"TFrame", "-background", "#f7f7fa"},
             {"Header.TFrame", "-background", "#ffffff"},
             {"Header.TLabel", "-background", "#ffffff"},
             {"Header.TLabel", "-foreground", "#2f2d5c"},
             {"HeaderSub.TLabel", "-foreground", "#777187"},
             {"HeaderSub.TLabel", "-font", body(9)},
             {"TLabel", "-background", "#f7f7fa"},
             {"TLabel", "-foreground", "#302f4a"},
             {"TLabel", "-font", body(10)},
             {"Title.TLabel", "-foreground", "#2f2d5c"},
             {"Title.TLabel", "-font", heading_bold(18)},
             {"Subtitle.TLabel", "-foreground", "#736d82"},
             {"Subtitle.TLabel", "-font", body(9)},
             {"Panel.TLabel", "-background", "#ffffff"},
             {"Panel.TLabel", "-font", heading_bold(10)},
             {"Panel.TFrame", "-background", "#ffffff"},
             {"TButton", "-background", "#ffffff"},
             {"TButton", "-foreground", "#2f2d5c"},
             {"TButton", "-bordercolor", "#d9d5e1"},
             {"TButton", "-lightcolor", "#ffffff"},
             {"TButton", "-darkcolor", "#d9d5e1"},
             {"TButton", "-padding", "12 7"},
             {"Accent.TButton", "-background", "#2f2d5c"},
             {"Accent.TButton", "-foreground", "#ffffff"},
             {"Accent.TButton", "-font", heading_bold(10)},
             {"Accent.TButton", "-bordercolor", "#2f2d5c"},
             {"Accent.TButton", "-padding", "18 8"},
             {"Brand.TCheckbutton", "-foreground", "#2f2d5c"},
             {"Brand.TCheckbutton", "-padding", "6 4"},
             {"Treeview", "-fieldbackground", "#ffffff"},
             {"Treeview", "-bordercolor", "#e8e5ed"},
             {"Treeview", "-rowheight", "29"},
             {"Brand.Horizontal.TProgressbar", "-background", "#2f2d5c"},
             {"Brand.Horizontal.TProgressbar", "-troughcolor", "#ece9f1"},
             {"Treeview.Heading", "-background", "#f2f0f5"},
             {"Treeview.Heading", "-font", heading_bold(10)},
             {"Treeview.Heading", "-padding", "5 7"},
         }) {
        // This form of "configure" returns what the named style sets itself, without falling back
        // on its base, so each row proves that the style carries the option and does not merely
        // inherit it.
        EXPECT_EQ(tk().call({"ttk::style", "configure", style, option}), value) << style << " " << option;
    }
    // A style holds only the options it sets; the rest comes from its base style.
    EXPECT_EQ(tk().call({"ttk::style", "configure", "Header.TFrame", "-foreground"}), "");

    struct Look {
        std::string style, state, option, value;
    };
    for (const auto& [style, state, option, value] : std::vector<Look>{
             {"TButton", "active", "-background", "#f2eef5"},
             {"TButton", "disabled", "-background", "#f1f0f3"},
             {"TButton", "disabled", "-foreground", "#85818c"},
             {"Accent.TButton", "active", "-background", "#4b467b"},
             {"Accent.TButton", "active", "-foreground", "#ffffff"},
             {"Accent.TButton", "disabled", "-background", "#aaa6bd"},
             {"Accent.TButton", "disabled", "-foreground", "#eeeeee"},
             {"Brand.TCheckbutton", "active", "-background", "#f7f7fa"},
             {"Brand.TCheckbutton", "active", "-foreground", "#2f2d5c"},
             {"Treeview", "selected", "-background", "#ece5d5"},
             {"Treeview", "selected", "-foreground", "#2f2d5c"},
         }) {
        // With a state given, the lookup consults the style's state map before its plain value.
        // "TButton" has the background #ffffff when configured, but #f2eef5 when looked up as
        // "active".
        EXPECT_EQ(tk().call({"ttk::style", "lookup", style, option, state}), value) << style << " " << state;
    }

    // Widgets that refer to a named font follow its settings. All eight take the body family at
    // normal weight, even TkHeadingFont: the table headings get their bold heading family from the
    // "Treeview.Heading" style instead.
    for (const auto& [font, size] : std::vector<std::pair<std::string, std::string>>{
             {"TkDefaultFont", "10"}, {"TkTextFont", "10"}, {"TkMenuFont", "10"}, {"TkCaptionFont", "10"},
             {"TkSmallCaptionFont", "9"}, {"TkIconFont", "10"}, {"TkHeadingFont", "10"}, {"TkTooltipFont", "9"}}) {
        EXPECT_EQ(tk().call({"font", "configure", font, "-family"}), fonts.body) << font;
        EXPECT_EQ(tk().call({"font", "configure", font, "-size"}), size) << font;
        EXPECT_EQ(tk().call({"font", "configure", font, "-weight"}), "normal") << font;
    }
    // This display has none of the preferred families: each field falls back to its list's last name.
    auto installed = split_tcl_list(tk().call({"font", "families"}));
    EXPECT_EQ(fonts.body, validator::first_available(installed, validator::kBodyFamilies));
    EXPECT_EQ(fonts.mono, validator::first_available(installed, validator::kMonoFamilies));
}

TEST_F(MainWindow, AddsFilesOnceInTheirOrderAndResetsOnEveryChange) {
    auto& window = open();
    fs::path a = folder.write("a.xml", "<a/>");
    fs::path b = folder.write("b.xml", "<b/>");
    // The dialog returns several paths as one Tcl list, so the queued answer is built as a list
    // too, which keeps paths with spaces whole. It names a.xml twice, yet two rows are expected:
    // duplicates are dropped within a single answer as well.
    queue_answer(tk(), "tk_getOpenFile", make_tcl_list({a.string(), b.string(), a.string()}));
    press(window.add_files_btn);

    auto dialog = recorded_calls(tk(), "tk_getOpenFile").at(0);
    EXPECT_EQ(dialog.option("-title"), "Wybierz pliki JPK_KR_PD");
    EXPECT_EQ(dialog.option("-multiple"), "1");
    EXPECT_EQ(split_tcl_list(dialog.option("-filetypes")),
              (std::vector<std::string>{make_tcl_list({"Pliki XML", "*.xml *.XML"}),
                                        make_tcl_list({"Wszystkie pliki", "*.*"})}));
    // Names are matched as written on this system: the filter takes both letter cases.
    auto patterns = split_tcl_list(split_tcl_list(split_tcl_list(dialog.option("-filetypes"))[0])[1]);
    for (const std::string name : {"ksiega.xml", "KSIEGA.XML"}) {
        bool matched = false;
        // Tcl's "string match" respects letter case unless told otherwise, so "KSIEGA.XML" is
        // matched by "*.XML" and not by "*.xml".
        for (const auto& pattern : patterns) matched = matched || tk().call({"string", "match", pattern, name}) == "1";
        EXPECT_TRUE(matched) << name;
    }
    // Row identifiers are the positions in the list, written as text, in the order the files were
    // added: "1" is b.xml.
    EXPECT_EQ(rows(window.file_tree), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(row_values(window.file_tree, "1"),
              (std::vector<std::string>{"b.xml", folder.path().string(), "DO WERYFIKACJI", "—", "—", "—"}));
    EXPECT_EQ(row_tag(window.file_tree, "0"), "pending");
    EXPECT_EQ(window.status(), "Wybrano 2 plików do kontroli.");
    EXPECT_EQ(window.summary(), "2 plików · do weryfikacji");

    // The same file again, through a link this time: nothing new.
    fs::create_symlink(a, folder.path() / "link.xml");
    queue_answer(tk(), "tk_getOpenFile", make_tcl_list({(folder.path() / "link.xml").string()}));
    press(window.add_files_btn);
    EXPECT_EQ(rows(window.file_tree).size(), 2u);
    EXPECT_EQ(window.status(), "Wszystkie wskazane pliki są już na liście.");

    // Cancelling changes nothing.
    press(window.add_files_btn);
    press(window.add_folder_btn);
    EXPECT_EQ(window.status(), "Wszystkie wskazane pliki są już na liście.");
    EXPECT_EQ(window.summary(), "2 plików · do weryfikacji");

    press(window.clear_btn);
    EXPECT_TRUE(rows(window.file_tree).empty());
    // The table and the window's own list are separate, so clearing has to empty both.
    EXPECT_TRUE(window.files.empty());
    EXPECT_EQ(window.status(), "Lista wyczyszczona.");
    EXPECT_EQ(window.summary(), "0 plików · brak wyników");

    // b.xml was on the list before it was cleared. Accepting it again shows that the duplicate
    // check keeps no memory of removed files.
    queue_answer(tk(), "tk_getOpenFile", make_tcl_list({b.string()}));
    press(window.add_files_btn);
    EXPECT_EQ(window.summary(), "1 plików · do weryfikacji");
    EXPECT_EQ(window.status(), "Wybrano 1 plików do kontroli.");
}

TEST_F(MainWindow, AFolderAddsItsXmlFilesOnlySorted) {
    auto& window = open();
    fs::path books = folder.path() / "ksiegi";
    // This creates a directory whose name ends in .xml, and a real XML file is placed inside it
    // below. Neither may appear: a directory is not a file to check, and subfolders are not
    // searched.
    fs::create_directories(books / "d.xml");
    // The files are written with b.xml ahead of A.XML, so the creation order differs from the
    // sorted one. The upper-case extension must be accepted and c.txt left out.
    for (const char* name : {"b.xml", "A.XML", "c.txt"}) write_text(books / name, "<x/>");
    write_text(books / "d.xml" / "e.xml", "<x/>");
    // The folder dialog returns one plain path and not a list, so the answer is queued without
    // make_tcl_list.
    queue_answer(tk(), "tk_chooseDirectory", books.string());
    press(window.add_folder_btn);

    EXPECT_EQ(recorded_calls(tk(), "tk_chooseDirectory").at(0).option("-title"), "Wybierz folder z plikami XML");
    std::vector<std::string> names;
    for (const auto& row : rows(window.file_tree)) names.push_back(row_values(window.file_tree, row)[0]);
    EXPECT_EQ(names, (std::vector<std::string>{"A.XML", "b.xml"}));

    // The same folder again adds nothing.
    queue_answer(tk(), "tk_chooseDirectory", books.string());
    press(window.add_folder_btn);
    EXPECT_EQ(rows(window.file_tree).size(), 2u);
    EXPECT_EQ(window.status(), "Wszystkie wskazane pliki są już na liście.");
}

}  // namespace
}  // namespace veltrona::testing
