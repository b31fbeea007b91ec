// The findings list of a file with thousands of findings of one kind: the note on what is not
// shown comes first, the counts by code cover every finding of the file, the filters and the
// search reach the findings only the spool holds, and the export writes them for Excel.
#include "window/window_fixture.h"

#include "support/raw_finding.h"

namespace veltrona::testing {
namespace {

namespace fs = std::filesystem;
using platform::split_tcl_list;

// 21 000 warnings of one code, then, beyond the 400 kept in memory, three errors; one of them
// carries a text a spreadsheet would take for a formula.
std::shared_ptr<model::FileResult> crowded_result(const fs::path& file) {
    auto result = std::make_shared<model::FileResult>(file.string());
    for (int i = 0; i < 21000; ++i)
        add_raw_finding(*result, model::Level::warning, "SPÓJNOŚĆ", "BRAK_KONTRAHENTA",
                        "Kod D_3=K" + std::to_string(i) + " nie wystepuje w polach T_1 sekcji Kontrahent.",
                        {.line = 100 + i});
    add_raw_finding(*result, model::Level::error, "SUMY KONTROLNE", "NIEZGODNE_CTRL", "C_2: wykazano 10, obliczono 12.",
                    {.line = 5});
    add_raw_finding(*result, model::Level::error, "SUMY KONTROLNE", "NIEZGODNE_CTRL", "C_3: wykazano 1, obliczono 2.",
                    {.line = 6});
    add_raw_finding(*result, model::Level::error, "SALDA ZOIS", "SALDO_NIEZGODNE", "=HYPERLINK(\"x\";\"saldo\")",
                    {.line = 7, .account_number = "201-1"});
    return result;
}

class Crowded : public WindowTest {
public:
    validator::App& open_with_result() {
        auto& window = open();
        fs::path file = folder.write("wiele.xml", "<x/>");
        add_files({file});
        window.update_file_result(0, crowded_result(file));
        tk().call({window.file_tree, "selection", "set", "0"});
        tk().call({"update"});
        return window;
    }
    // Chooses a value of a filter's combobox as a click in its list does.
    void choose(const std::string& box, const std::string& value) {
        tk().call({"set", tk().call({box, "cget", "-textvariable"}), value});
        tk().call({"event", "generate", box, "<<ComboboxSelected>>"});
        tk().call({"update"});
    }
    std::vector<std::string> column(const std::string& key) {
        std::vector<std::string> values;
        for (const auto& row : rows(app->issue_tree)) values.push_back(tk().call({app->issue_tree, "set", row, key}));
        return values;
    }
};

TEST_F(Crowded, TheNoteOnWhatIsNotShownComesFirst) {
    auto& window = open_with_result();
    const auto shown = rows(window.issue_tree);
    ASSERT_EQ(shown.size(), 401u);
    EXPECT_EQ(shown[0], "more-report-only");
    EXPECT_EQ(row_values(window.issue_tree, shown[0]),
              (std::vector<std::string>{"INFORMACJA", "—", "RAPORT",
                                        "W oknie pokazano 400 z 21 003 komunikatów. Wszystkie znajdują się w raporcie HTML."}));
    EXPECT_EQ(shown[1], "0");
    EXPECT_TRUE(enabled(window.export_csv_btn));
}

TEST_F(Crowded, CountsByCodeCoverEveryFindingAndOpenTheirFindings) {
    auto& window = open_with_result();
    press(window.findings_by_code_check);
    EXPECT_EQ(tk().call({window.issue_tree, "heading", "line", "-text"}), "Liczba");
    const auto shown = rows(window.issue_tree);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(row_values(window.issue_tree, shown[0])[3],
              "21 003 komunikaty · 3 rodzaje — dwukrotne kliknięcie pokazuje komunikaty danego rodzaju.");
    EXPECT_EQ(column("line"), (std::vector<std::string>{"21 003", "21 000", "2", "1"}));
    EXPECT_EQ(column("level"), (std::vector<std::string>{"INFORMACJA", "OSTRZEŻENIE", "BŁĄD", "BŁĄD"}));
    EXPECT_THAT(row_values(window.issue_tree, shown[2])[3],
                ::testing::StartsWith("NIEZGODNE_CTRL — Suma kontrolna podana w pliku"));
    EXPECT_EQ(row_tag(window.issue_tree, shown[2]), "bad");
    screenshot(".", "main_window_findings_by_code.png");

    // A code's row lists that code's findings, which only the spool holds.
    tk().call({window.issue_tree, "selection", "set", shown[2]});
    window.open_issue_details();
    EXPECT_EQ(tk().call({window.findings_by_code_check, "instate", "selected"}), "0");
    EXPECT_EQ(tk().call({window.finding_search_entry, "get"}), "NIEZGODNE_CTRL");
    EXPECT_EQ(column("description"),
              (std::vector<std::string>{"C_2: wykazano 10, obliczono 12.", "C_3: wykazano 1, obliczono 2."}));
    EXPECT_EQ(tk().call({window.issue_tree, "heading", "line", "-text"}), "Wiersz");

    // The details dialog walks the findings listed.
    tk().call({window.issue_tree, "selection", "set", "1"});
    window.open_issue_details();
    tk().call({"update"});
    std::vector<std::string> dialogs;
    for (const auto& child : split_tcl_list(tk().call({"winfo", "children", "."})))
        if (child.rfind(".issue", 0) == 0) dialogs.push_back(child);
    ASSERT_EQ(dialogs.size(), 1u);
}

TEST_F(Crowded, LevelCategoryAndSearchNarrowEveryFinding) {
    auto& window = open_with_result();
    EXPECT_EQ(split_tcl_list(tk().call({window.finding_category_box, "cget", "-values"})),
              (std::vector<std::string>{"Wszystkie kategorie", "SALDA ZOIS", "SPÓJNOŚĆ", "SUMY KONTROLNE"}));

    choose(window.finding_level_box, "BŁĄD");
    EXPECT_EQ(column("line"), (std::vector<std::string>{"5", "6", "7"}));
    choose(window.finding_category_box, "SALDA ZOIS");
    EXPECT_EQ(column("line"), (std::vector<std::string>{"7"}));

    // Warnings of the crowded code: 400 of them, and the note says how many match.
    choose(window.finding_level_box, "OSTRZEŻENIE");
    choose(window.finding_category_box, "SPÓJNOŚĆ");
    auto shown = rows(window.issue_tree);
    ASSERT_EQ(shown.size(), 401u);
    EXPECT_EQ(row_values(window.issue_tree, shown[0])[3],
              "Pokazano 400 z 21 000 komunikatów pasujących do filtrów. Wszystkie znajdują się w raporcie HTML.");

    // The search waits for the typing to pause, then narrows.
    tk().call({window.finding_search_entry, "insert", "end", "d_3=k20999 "});
    ASSERT_TRUE(pump_until(tk(), [&] { return rows(window.issue_tree).size() == 1; }, std::chrono::seconds(5)));
    EXPECT_EQ(column("line"), (std::vector<std::string>{"21099"}));
    tk().call({window.finding_search_entry, "insert", "end", "x"});
    ASSERT_TRUE(pump_until(tk(), [&] { return column("line") == std::vector<std::string>{"—"}; }, std::chrono::seconds(5)));
    EXPECT_EQ(column("description"), (std::vector<std::string>{"Żaden komunikat nie pasuje do wybranych filtrów."}));
}

TEST_F(Crowded, TheExportWritesTheChosenFindingsForExcel) {
    auto& window = open_with_result();
    choose(window.finding_level_box, "BŁĄD");
    const fs::path target = folder.path() / "eksport" / "bledy.csv";
    queue_answer(tk(), "tk_getSaveFile", target.string());
    press(window.export_csv_btn);
    auto dialog = recorded_calls(tk(), "tk_getSaveFile").at(0);
    EXPECT_EQ(dialog.option("-title"), "Eksportuj ustalenia do CSV");
    EXPECT_EQ(dialog.option("-initialfile"), "wiele_ustalenia.csv");
    EXPECT_EQ(dialog.option("-defaultextension"), ".csv");
    EXPECT_EQ(read_text(target),
              "\xEF\xBB\xBF"
              "Lp.;Poziom;Kod;Kategoria;Wiersz;Konto;Nazwa konta;Pole;Wartość pola;Opis\r\n"
              "1;BŁĄD;NIEZGODNE_CTRL;SUMY KONTROLNE;5;;;;;C_2: wykazano 10, obliczono 12.\r\n"
              "2;BŁĄD;NIEZGODNE_CTRL;SUMY KONTROLNE;6;;;;;C_3: wykazano 1, obliczono 2.\r\n"
              "3;BŁĄD;SALDO_NIEZGODNE;SALDA ZOIS;7;201-1;;;;\"'=HYPERLINK(\"\"x\"\";\"\"saldo\"\")\"\r\n");
    EXPECT_EQ(window.status(), "Zapisano 3 ustalenia do pliku CSV: " + target.string());

    // Every finding of the file without a filter.
    choose(window.finding_level_box, "Wszystkie poziomy");
    queue_answer(tk(), "tk_getSaveFile", target.string());
    press(window.export_csv_btn);
    const std::string all = read_text(target);
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 21004);
    EXPECT_EQ(window.status(), "Zapisano 21 003 ustalenia do pliku CSV: " + target.string());

    // A place that cannot be written: the error, and the file there stays as it was.
    const fs::path blocked = folder.write("zajete", "x") / "bledy.csv";
    queue_answer(tk(), "tk_getSaveFile", blocked.string());
    press(window.export_csv_btn);
    auto box = recorded_calls(tk(), "tk_messageBox").at(0);
    EXPECT_EQ(box.option("-title"), "Błąd zapisu");
    EXPECT_EQ(window.status(), "Nie udało się zapisać pliku CSV.");
    EXPECT_EQ(read_text(target), all);

    // Cancelled: nothing written, nothing said.
    press(window.export_csv_btn);
    EXPECT_EQ(window.status(), "Nie udało się zapisać pliku CSV.");
}

}  // namespace
}  // namespace veltrona::testing
