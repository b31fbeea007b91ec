// The findings list of the chosen file: the findings themselves or their counts by code, narrowed
// by level, category and a searched text, with the note on what is not shown above them, and
// the export of the file's findings to CSV.
#include "platform/polish_amount.h"
#include "platform/polish_plural.h"
#include "platform/utf8_path.h"
#include "validator/findings_csv.h"
#include "validator/findings_view.h"
#include "validator/issue_dialog.h"
#include "validator/main_window.h"
#include "validator/message_box.h"

#include <algorithm>

namespace veltrona::validator {
namespace fs = std::filesystem;

namespace {

const char* kDash = "—";
const char* kEveryLevel = "Wszystkie poziomy";
// Both a label and a marker: finding_filter() compares the box's value with it to tell that no
// category is chosen.
const char* kEveryCategory = "Wszystkie kategorie";
// The row above the findings that says what the list leaves out.
const char* kNoteRow = "more-report-only";
// Rows of the counts by code: this prefix and the code's place among the counts.
const std::string kCodeRowPrefix = "kod-";

// The forms for 1, for 2 to 4 and for 5 or more: 1 komunikat, 2 komunikaty, 5 komunikatów.
constexpr platform::PolishNoun kMessages = {"komunikat", "komunikaty", "komunikatów"};
constexpr platform::PolishNoun kKinds = {"rodzaj", "rodzaje", "rodzajów"};
constexpr platform::PolishNoun kFindings = {"ustalenie", "ustalenia", "ustaleń"};

std::string line_text(const std::optional<long>& line) {
    return line ? std::to_string(*line) : kDash;
}

// "21 000 komunikatów": the count with its thousands apart and the noun's form after it.
std::string counted_in_words(std::int64_t count, const platform::PolishNoun& noun) {
    return platform::polish_count(count) + " " + std::string(platform::plural_form(count, noun));
}

// The findings a narrowed list shows, as the details dialog walks them; the file's excerpts go
// with them.
SharedResult view_of(const model::FileResult& file, std::vector<model::Issue> findings) {
    // The view takes over the name, schema, excerpts and the given findings and nothing else of
    // the file, so it serves the details dialog; counts and the export read the selected result
    // itself.
    auto view = std::make_shared<model::FileResult>(file.filename, file.schema_file);
    view->excerpts = file.excerpts;
    view->issues = std::move(findings);
    return view;
}

// A combobox as wide as `text` needs in its own font, in the average characters its width
// is counted in, with room for the field's padding.
void fit_combobox_width(platform::TkInterpreter& tk, const std::string& box, const std::string& text) {
    const std::string font = tk.call({box, "cget", "-font"});
    auto measure = [&](const std::string& sample) {
        return std::stoi(tk.call({"font", "measure", font, "-displayof", box, sample}));
    };
    // At least 1, since the next line divides by it.
    const int average = std::max(1, measure("0"));
    // Rounded up, plus one character for the padding: a text of 100 pixels with an average of 7
    // gives (100 + 6) / 7 = 15, and then 16.
    const int characters = (measure(text) + average - 1) / average + 1;
    tk.call({box, "configure", "-width", std::to_string(characters)});
}

}  // namespace

// Builds the row of controls above the findings and wires each to show_issues() or the export.
// `bar` has to be the path that arrange_findings_bar() spells out, because the two groups are
// placed there by name.
void App::build_findings_bar(const std::string& bar) {
    auto& tk = *root;
    // The variables get their first values before the trace on the search text is added, so
    // setting them up does not count as typing.
    tk.set(kFindingLevelVariable, kEveryLevel);
    tk.set(kFindingCategoryVariable, kEveryCategory);
    tk.set(kFindingSearchVariable, "");
    tk.set(kFindingsByCodeVariable, "0");
    tk.call({"ttk::frame", bar, "-style", "Panel.TFrame"});
    // Two groups: the filters, and the search with the view and the export. They share one row
    // while it is wide enough, else the second goes under the first (arrange_findings_bar).
    const std::string filters = bar + ".filters", tools = bar + ".tools";
    tk.call({"ttk::frame", filters, "-style", "Panel.TFrame"});
    tk.call({"ttk::frame", tools, "-style", "Panel.TFrame"});
    // finding_filter() compares the chosen value with these same level labels; a label changed
    // here has to change there, or choosing it would no longer narrow the list.
    tk.call({"ttk::combobox", finding_level_box, "-state", "readonly", "-width", "15", "-textvariable",
             kFindingLevelVariable, "-values", platform::make_tcl_list({kEveryLevel, "BŁĄD", "OSTRZEŻENIE"})});
    // The categories depend on the file, so the box starts with the one general entry and
    // show_issues() fills in the rest.
    tk.call({"ttk::combobox", finding_category_box, "-state", "readonly", "-width", "17", "-textvariable",
             kFindingCategoryVariable, "-values", platform::make_tcl_list({kEveryCategory})});
    fit_combobox_width(tk, finding_level_box, kEveryLevel);
    fit_combobox_width(tk, finding_category_box, kEveryCategory);
    tk.call({"ttk::label", tools + ".search_label", "-text", "Szukaj:", "-style", "Panel.TLabel", "-font",
             font_spec(fonts.body, 10)});
    tk.call({"ttk::entry", finding_search_entry, "-textvariable", kFindingSearchVariable, "-width", "10"});
    tk.call({"ttk::checkbutton", findings_by_code_check, "-text", "Według kodu", "-style", "Panel.TCheckbutton",
             "-variable", kFindingsByCodeVariable, "-onvalue", "1", "-offvalue", "0", "-command", "::veltrona::show_issues"});
    // Disabled until show_issues() meets a file with findings.
    tk.call({"ttk::button", export_csv_btn, "-text", "Eksportuj do CSV…", "-command", "::veltrona::export_findings_csv",
             "-state", "disabled"});
    tk.call({"pack", finding_level_box, "-side", "left", "-padx", "0 6"});
    tk.call({"pack", finding_category_box, "-side", "left", "-padx", "0 10"});
    tk.call({"pack", tools + ".search_label", "-side", "left", "-padx", "0 4"});
    // Pack gives out space in the order of these calls: the export button takes the right edge,
    // the check box sits to its left, and the entry, packed last, stretches over what remains.
    tk.call({"pack", export_csv_btn, "-side", "right", "-padx", "8 0"});
    tk.call({"pack", findings_by_code_check, "-side", "right", "-padx", "8 0"});
    tk.call({"pack", finding_search_entry, "-side", "left", "-fill", "x", "-expand", "1"});
    // Column 1 holds the tools when there is one row, so spare width goes to the search entry and
    // not to the filters.
    tk.call({"grid", "columnconfigure", bar, "1", "-weight", "1"});
    // The first placing of both groups; until it they are in no geometry manager and do not show.
    arrange_findings_bar(false);
    tk.define("::veltrona::arrange_findings_bar", [this, filters, tools](const platform::TclWords& arguments) {
        if (arguments.size() != 1) return std::string();
        auto requested = [&](const std::string& window) { return std::stoi(root->call({"winfo", "reqwidth", window})); };
        // The widths the groups ask for are compared, not those they have, as the latter follow
        // from the present layout. If the filters ask for 300 and the tools for 420, a bar 700
        // wide takes two rows and one 720 wide keeps a single row.
        arrange_findings_bar(std::stoi(arguments[0]) < requested(filters) + requested(tools));
        return std::string();
    });
    tk.call({"bind", bar, "<Configure>", "::veltrona::arrange_findings_bar %w"});
    for (const auto& box : {finding_level_box, finding_category_box})
        tk.call({"bind", box, "<<ComboboxSelected>>", "::veltrona::show_issues"});
    // Typing (or pasting) narrows the list once the keys pause, not at every key.
    tk.call({"trace", "add", "variable", kFindingSearchVariable, "write", "::veltrona::search_findings_later"});
    // The trace appends the variable's name, index and operation to the command, and they are
    // ignored here. Each write cancels the waiting timer and starts another, so keys 100 ms apart
    // cause one refresh, 250 ms after the last of them.
    tk.define("::veltrona::search_findings_later", [this](const platform::TclWords&) {
        if (!search_pending_.empty()) root->call({"after", "cancel", search_pending_});
        search_pending_ = root->call({"after", "250", "::veltrona::search_findings"});
        return std::string();
    });
    tk.define("::veltrona::search_findings", [this](const platform::TclWords&) {
        // The timer has fired, so its id no longer names anything to cancel.
        search_pending_.clear();
        show_issues();
        return std::string();
    });
    tk.define("::veltrona::export_findings_csv", [this](const platform::TclWords&) {
        export_findings_csv();
        return std::string();
    });
}

void App::arrange_findings_bar(bool two_rows) {
    // The bar reports every change of size while the window is dragged; placing the groups again
    // is left out unless the number of rows changes.
    if (findings_bar_rows_ == (two_rows ? 2 : 1)) return;
    findings_bar_rows_ = two_rows ? 2 : 1;
    auto& tk = *root;
    const std::string bar = ".outer.panes.issues.bar";
    tk.call({"grid", bar + ".filters", "-row", "0", "-column", "0", "-sticky", "w"});
    if (two_rows) {
        // Grid keeps the earlier value of an option that is not given, so both branches name the
        // column span and the padding. Here the tools span both columns to get the full width of
        // the bar.
        tk.call({"grid", bar + ".tools", "-row", "1", "-column", "0", "-columnspan", "2", "-sticky", "ew", "-pady", "5 0"});
    } else {
        tk.call({"grid", bar + ".tools", "-row", "0", "-column", "1", "-columnspan", "1", "-sticky", "ew", "-pady", "0"});
    }
}

// Reads the controls into a filter. The general entries leave level and category unset, which
// means no narrowing, and the searched text is taken as typed, spaces included.
FindingFilter App::finding_filter() {
    FindingFilter filter;
    const std::string level = root->get(kFindingLevelVariable);
    if (level == "BŁĄD") filter.level = model::Level::error;
    if (level == "OSTRZEŻENIE") filter.level = model::Level::warning;
    const std::string category = root->get(kFindingCategoryVariable);
    if (category != kEveryCategory) filter.category = category;
    filter.search = root->get(kFindingSearchVariable);
    return filter;
}

// Rebuilds the list from the selected file and the state of the controls. It runs when a filter,
// the view or the searched text changes, and ends in one of several forms: a single OK row, counts
// by code, a row saying nothing matches, or the findings themselves.
void App::show_issues() {
    auto& tk = *root;
    tk.call({issue_tree, "delete", tk.call({issue_tree, "children", ""})});
    // Cleared before any return below, so that rows with no finding behind them, such as the
    // counts by code, cannot open a finding of the list shown before.
    shown_findings_.reset();
    const SharedResult selected = selected_shared_result();
    // Depends on the file's findings, not on the filter: with a filter that matches nothing the
    // export can still be run and writes the header row.
    set_state(export_csv_btn, selected != nullptr && selected->issues_total() > 0);
    const bool by_code = tk.get(kFindingsByCodeVariable) == "1";
    tk.call({issue_tree, "heading", "line", "-text", by_code ? "Liczba" : "Wiersz"});
    tk.call({issue_tree, "heading", "description", "-text", by_code ? "Kod i opis" : "Opis nieprawidłowości"});
    show_issue_detail();
    if (selected == nullptr) return;
    // The counts by code read all the file's findings once, when the file is chosen.
    if (counted_.lock() != selected) {
        code_counts_ = count_by_code(*selected);
        // Held weakly, so the counts do not keep a replaced result in memory. Once that result is
        // gone, lock() gives null, which differs from the selected one, and the counting is done
        // again.
        counted_ = selected;
        platform::TclWords categories = {kEveryCategory};
        for (auto& category : categories_of(code_counts_)) categories.push_back(std::move(category));
        tk.call({finding_category_box, "configure", "-values", platform::make_tcl_list(categories)});
        // A category chosen for the previous file may not occur in this one and would leave the
        // list empty, so the choice falls back to the general entry. This has to come before
        // finding_filter() reads the box.
        if (std::find(categories.begin(), categories.end(), tk.get(kFindingCategoryVariable)) == categories.end())
            tk.set(kFindingCategoryVariable, kEveryCategory);
    }
    const FindingFilter filter = finding_filter();
    const model::FileResult& result = *selected;
    // With a filter set, a file without findings goes on to the row that says nothing matches; the
    // OK row speaks for the whole file, so it is kept for the unfiltered list.
    if (!filter.narrows() && result.issues.empty()) {
        tk.call({issue_tree, "insert", "", "end", "-values",
                 platform::make_tcl_list({"OK", kDash, kDash, "Nie stwierdzono nieprawidłowości w wykonywanych kontrolach."}),
                 "-tags", "good"});
        return;
    }
    if (by_code) {
        // Without a filter the counts made when the file was chosen are used again; with one, the
        // file's findings are read once more.
        show_code_counts(filter.narrows() ? count_by_code(result, filter) : code_counts_);
        return;
    }
    std::int64_t total = result.issues_total();
    if (filter.narrows()) {
        // The selection runs over the whole file, so a filter can bring up findings that the
        // unfiltered list leaves out; `matching` counts past the limit for the note below.
        FindingSelection selection = select_findings(result, filter, model::MAX_ISSUES);
        total = selection.matching;
        shown_findings_ = view_of(result, std::move(selection.shown));
    } else {
        // Unfiltered, the list shares the file's own result and copies no findings.
        shown_findings_ = selected;
    }
    const auto& shown = shown_findings_->issues;
    // What the list leaves out is said first: with thousands of findings the end is far away.
    if (static_cast<std::int64_t>(shown.size()) < total) {
        const std::string text = filter.narrows()
                                     ? "Pokazano " + platform::polish_count(static_cast<std::int64_t>(shown.size())) +
                                           " z " + counted_in_words(total, kMessages) +
                                           " pasujących do filtrów. Wszystkie znajdują się w raporcie HTML."
                                     : "W oknie pokazano " + platform::polish_count(static_cast<std::int64_t>(shown.size())) +
                                           " z " + platform::polish_count(total) +
                                           " komunikatów. Wszystkie znajdują się w raporcie HTML.";
        tk.call({issue_tree, "insert", "", "end", "-id", kNoteRow, "-values",
                 platform::make_tcl_list({"INFORMACJA", kDash, "RAPORT", text}), "-tags", "good"});
    }
    // Reached with a filter set, since an unfiltered file with no findings in memory has already
    // returned with the OK row.
    if (shown.empty()) {
        tk.call({issue_tree, "insert", "", "end", "-values",
                 platform::make_tcl_list({"INFORMACJA", kDash, kDash, "Żaden komunikat nie pasuje do wybranych filtrów."}),
                 "-tags", "good"});
        return;
    }
    // The row's id is the finding's index in shown_findings_, which open_issue_details() turns
    // back into a number. Leaving out or reordering rows here would open the wrong finding.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const model::Issue& issue = shown[i];
        tk.call({issue_tree, "insert", "", "end", "-id", std::to_string(i), "-values",
                 platform::make_tcl_list({model::level_text(issue.level), line_text(issue.line), issue.category, issue.message}),
                 "-tags", issue.level == model::Level::error ? "bad" : "warn"});
    }
}

// Shows one row per code under a row with the sums. Two codes with 3 and 2 findings give "5
// komunikatów · 2 rodzaje".
void App::show_code_counts(const std::vector<CodeCount>& counts) {
    auto& tk = *root;
    std::int64_t total = 0;
    for (const auto& count : counts) total += count.total();
    if (counts.empty()) {
        tk.call({issue_tree, "insert", "", "end", "-values",
                 platform::make_tcl_list({"INFORMACJA", kDash, kDash, "Żaden komunikat nie pasuje do wybranych filtrów."}),
                 "-tags", "good"});
        return;
    }
    tk.call({issue_tree, "insert", "", "end", "-id", kNoteRow, "-values",
             platform::make_tcl_list({"INFORMACJA", platform::polish_count(total), kDash,
                                      counted_in_words(total, kMessages) + " · " +
                                          counted_in_words(static_cast<std::int64_t>(counts.size()), kKinds) +
                                          " — dwukrotne kliknięcie pokazuje komunikaty danego rodzaju."}),
             "-tags", "good"});
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const CodeCount& count = counts[i];
        // A code can occur at both levels, and then the row names both; its tag follows the graver
        // one, so a single error is enough for "bad".
        const std::string level = count.errors > 0 && count.warnings > 0 ? "BŁĄD i OSTRZEŻENIE"
                                  : count.errors > 0                    ? "BŁĄD"
                                                                        : "OSTRZEŻENIE";
        const std::string explanation = explanation_of(count.code);
        tk.call({issue_tree, "insert", "", "end", "-id", kCodeRowPrefix + std::to_string(i), "-values",
                 platform::make_tcl_list({level, platform::polish_count(count.total()), count.category,
                                          explanation.empty() ? count.code : count.code + " — " + explanation}),
                 "-tags", count.errors > 0 ? "bad" : "warn"});
    }
    // The codes are copied in the order of the rows, so "kod-2" stands for shown_codes_[2]. The
    // counts may be a temporary of the caller and cannot be referred to later.
    shown_codes_.clear();
    for (const auto& count : counts) shown_codes_.push_back(count.code);
}

// Acts on the first selected row: a code's row switches to the list of its findings, a finding's
// row opens the details dialog, and other rows do nothing.
void App::open_issue_details() {
    auto selected = platform::split_tcl_list(root->call({issue_tree, "selection"}));
    if (selected.empty()) return;
    const std::string& id = selected.front();
    // A code's row: its findings, listed.
    if (id.rfind(kCodeRowPrefix, 0) == 0) {
        // "kod-12" without its four-character prefix gives place 12, which is checked against the
        // codes now shown.
        const std::size_t place = std::stoul(id.substr(kCodeRowPrefix.size()));
        if (place >= shown_codes_.size()) return;
        // The code replaces any searched text, while the level and category filters stay as they
        // are.
        root->set(kFindingSearchVariable, shown_codes_[place]);
        // Setting the variable does not run the check box's command, hence the direct call of
        // show_issues() below.
        root->set(kFindingsByCodeVariable, "0");
        show_issues();
        return;
    }
    // A share of its own, so the findings stay alive here even if shown_findings_ is reset. It is
    // null while the list shows counts by code or the OK row.
    SharedResult result = shown_findings_;
    if (result == nullptr) return;
    // Lets through the plain numbers given to findings; the note's id and the ids Tk makes up
    // contain other characters. Nine digits at most keep the value below 1 000 000 000, within the
    // range of std::stoul.
    if (id.empty() || id.size() > 9 || id.find_first_not_of("0123456789") != std::string::npos) return;
    std::size_t index = std::stoul(id);
    if (index >= result->issues.size()) return;
    show_issue_dialog(*root, std::move(result), index, app_icon);
}

// Exports the selected file's findings that match the filter, including those beyond the rows
// shown, and lists findings even when the window shows counts by code.
void App::export_findings_csv() {
    // The result is held from before the file dialog opens, so the findings written belong to the
    // file that gave the suggested name.
    const SharedResult result = selected_shared_result();
    if (result == nullptr || result->issues_total() == 0) return;
    const fs::path file = platform::path_of_utf8(result->filename);
    // The file types are a list of pairs, hence the list within a list. For "2024.xml" the
    // suggested name is "2024_ustalenia.csv".
    std::string chosen = root->call({"tk_getSaveFile", "-parent", ".", "-title", "Eksportuj ustalenia do CSV",
                                     "-defaultextension", ".csv", "-filetypes",
                                     platform::make_tcl_list({platform::make_tcl_list({"Plik CSV (Excel)", "*.csv"})}),
                                     "-initialfile", platform::utf8_of(file.stem()) + "_ustalenia.csv"});
    // An empty answer means the dialog was cancelled, and the status line stays as it was.
    if (chosen.empty()) return;
    try {
        const std::int64_t written = write_findings_csv(*result, finding_filter(), platform::path_of_utf8(chosen));
        set_status("Zapisano " + counted_in_words(written, kFindings) + " do pliku CSV: " + chosen);
    } catch (const std::system_error& error) {  // platform::FileError among them
        // The status line gives the outcome in brief; the message box carries the reason from the
        // exception.
        set_status("Nie udało się zapisać pliku CSV.");
        message_box(*root, ".", "error", "Błąd zapisu", error.what());
    }
}

}  // namespace veltrona::validator
