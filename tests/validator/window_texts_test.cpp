// The window's pieces that need no display: family choice, window size, the texts of the
// issue details, the download progress and the start-up log's place.
#include "support/files.h"
#include "validator/issue_dialog.h"
#include "validator/main_window.h"
#include "validator/startup.h"
#include "validator/typography.h"
#include "validator/update_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace veltrona::validator {
namespace {

// The order of the preferences decides, not that of the installed families: "Segoe UI Variable" is
// chosen though "Segoe UI" is installed before it. Letter case is ignored in the comparison, but
// the name comes back spelled as installed. With no match the answer is a fixed name, "Tahoma" or
// "Courier New", whether or not it is installed.
TEST(Typography, PicksTheFirstInstalledFamilyAsInstalled) {
    struct Case {
        std::vector<std::string> installed;
        std::span<const std::string_view> preferences;
        std::string chosen;
    };
    for (const auto& c : std::vector<Case>{
             {{"DejaVu Sans", "segoe ui variable", "Tahoma"}, kBodyFamilies, "segoe ui variable"},
             {{"Segoe UI", "Segoe UI Variable"}, kBodyFamilies, "Segoe UI Variable"},
             {{"DejaVu Sans"}, kBodyFamilies, "Tahoma"},
             {{}, kHeadingFamilies, "Tahoma"},
             {{"SEGOE UI SEMIBOLD", "Segoe UI"}, kHeadingFamilies, "SEGOE UI SEMIBOLD"},
             {{"DejaVu Sans Mono"}, kMonoFamilies, "Courier New"},
             {{"CONSOLAS", "consolas"}, kMonoFamilies, "consolas"},  // the later of two alike wins
             {{"ＣＯＮＳＯＬＡＳ"}, kMonoFamilies, "Courier New"},     // folding is not width mapping
         }) {
        EXPECT_EQ(first_available(c.installed, c.preferences), c.chosen) << c.chosen;
    }
}

// The expected sizes are the screen less 80 by 90, held between 960 and 1150 wide and 700 and 850
// high. 1100 x 880 falls inside the bounds and gives 1020 x 790; 1024 x 768 would give 944 x 678
// and is raised to the minimum. The minimum holds even on a screen smaller than itself.
TEST(MainWindowSize, FollowsTheScreenWithinBounds) {
    EXPECT_EQ(window_size(1920, 1080), std::make_pair(1150, 850));
    EXPECT_EQ(window_size(1024, 768), std::make_pair(960, 700));
    EXPECT_EQ(window_size(1100, 880), std::make_pair(1020, 790));
    EXPECT_EQ(window_size(800, 600), std::make_pair(960, 700));
}

// Each call starts from a new issue, so a case sets only what it is about. The message names the
// account twice to show that every mention is removed, not just the first.
model::Issue issue_with(std::function<void(model::Issue&)> change) {
    model::Issue issue{{}, model::Level::error, "XSD", "XSD_PATTERN", "Zła kwota (konto 201) tutaj (konto 201)."};
    change(issue);
    return issue;
}

TEST(IssueTexts, CaptionDescriptionAndDiagnostics) {
    model::FileResult result("/dane/plik.xml");
    // Without an account number there is no caption to repeat the account, so the description
    // keeps both mentions. The lines for the XML field and its value are left out, while line,
    // column and XPath stay with a dash.
    auto bare = issue_with([](model::Issue&) {});
    EXPECT_EQ(issue_account_caption(bare), "");
    EXPECT_EQ(issue_display_description(bare), "Zła kwota (konto 201) tutaj (konto 201).");
    EXPECT_EQ(issue_caption_line(bare), "BŁĄD · XSD · wiersz nieznany");
    EXPECT_EQ(issue_technical_details(result, bare),
              "Plik: /dane/plik.xml\nWiersz: —\nKolumna: —\nXPath: —\nKod kontroli: XSD_PATTERN\n\n"
              "Oryginalny komunikat techniczny:\nBrak dodatkowych informacji technicznych.");

    auto full = issue_with([](model::Issue& i) {
        i.account_number = "201";
        i.column = 4;
        i.path = "/JPK/ZOiS7[1]/S_9";
        i.technical = "pattern";
        i.field_path = "ZOiS7/S_9";
        // An empty value is not the same as an unset one: it is shown as "(puste)", where the bare
        // issue has no such line.
        i.field_value = "";
    });
    EXPECT_EQ(issue_account_caption(full), "Konto: 201");
    EXPECT_EQ(issue_display_description(full), "Zła kwota tutaj.");
    EXPECT_EQ(issue_caption_line(full), "BŁĄD · XSD · wiersz nieznany");
    std::string details = issue_technical_details(result, full);
    EXPECT_EQ(details,
              "Plik: /dane/plik.xml\nPole XML: ZOiS7/S_9\nBłędna wartość: (puste)\nWiersz: —\nKolumna: 4\n"
              "XPath: /JPK/ZOiS7[1]/S_9\nKod kontroli: XSD_PATTERN\n\nOryginalny komunikat techniczny:\npattern");
    // The copied text is made of the other texts in order: caption line, account, description, an
    // empty line, then the technical details. A change to one of them shows up here too.
    EXPECT_EQ(issue_copy_text(result, full), "BŁĄD · XSD · wiersz nieznany\nKonto: 201\nZła kwota tutaj.\n\n" + details);

    auto named = issue_with([](model::Issue& i) {
        i.account_number = "20";  // a number that is only a prefix of the one in the text stays
        i.account_name = "Kasa";
        i.line = 12;
    });
    EXPECT_EQ(issue_account_caption(named), "Konto: 20 — Kasa");
    EXPECT_EQ(issue_display_description(named), named.message);
    EXPECT_EQ(issue_caption_line(named), "BŁĄD · XSD · wiersz 12");
}

// The width is the window's less 36, so 930 gives 894; 300 would give 264 and is raised to 320.
TEST(IssueTexts, WrapWidthNeverBelow320) {
    EXPECT_EQ(issue_wrap_width(930), 894);
    EXPECT_EQ(issue_wrap_width(640), 604);
    EXPECT_EQ(issue_wrap_width(300), 320);
}

// A megabyte is 1048576 bytes here, shown with one decimal and a point: 3355443 bytes are 3.2 MB.
// A total of 0 is treated like an unknown one and left out, while a total of 1 byte is shown,
// rounded to 0.0.
TEST(UpdateDialogTexts, ProgressInMegabytes) {
    EXPECT_EQ(download_progress_text(5 * 1048576, 10 * 1048576), "Pobieranie ZIP: 5.0 z 10.0 MB");
    EXPECT_EQ(download_progress_text(3355443, std::nullopt), "Pobieranie ZIP: 3.2 MB");
    EXPECT_EQ(download_progress_text(1048576, 0), "Pobieranie ZIP: 1.0 MB");
    EXPECT_EQ(download_progress_text(0, 1), "Pobieranie ZIP: 0.0 z 0.0 MB");
}

TEST(StartupLog, LivesUnderLocalAppDataThenTempThenHome) {
    struct Saved {
        std::string name;
        // Empty optional for a variable that was not set, so that restoring removes it again
        // instead of leaving it set to an empty text.
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"LOCALAPPDATA", "TEMP", "HOME"}) {
        const char* value = std::getenv(name);
        // Copies the text at once, since the pointer from getenv may not outlive the setenv calls
        // below.
        saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    auto set = [](const char* name, const char* value) {
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    };
    // A null pointer unsets the variable and "" sets it to an empty text; the rows expect both to
    // be passed over for the next place.
    struct Case {
        const char* local;
        const char* temp;
        std::string expected;
    };
    set("HOME", "/home/ksiegowa");
    for (const auto& c : std::vector<Case>{
             {"/u/local", "/u/temp", "/u/local/Veltrona_Dane/startup.log"},
             {"", "/u/temp", "/u/temp/Veltrona_Dane/startup.log"},
             {nullptr, "/u/temp", "/u/temp/Veltrona_Dane/startup.log"},
             {nullptr, "", "/home/ksiegowa/Veltrona_Dane/startup.log"},
             {nullptr, nullptr, "/home/ksiegowa/Veltrona_Dane/startup.log"},
         }) {
        set("LOCALAPPDATA", c.local);
        set("TEMP", c.temp);
        // A check that lets the test go on after a failure: one that returned early would skip the
        // restoring below and leave the changed environment to later tests in this process.
        EXPECT_EQ(log_file().string(), c.expected);
    }
    for (const auto& s : saved) set(s.name.c_str(), s.value ? s.value->c_str() : nullptr);
}

}  // namespace
}  // namespace veltrona::validator
