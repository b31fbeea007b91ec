// Last year's closing balance beside this year's opening one: the figures gathered from real
// files as they stream, the pairing of the years and the findings account by account.
#include "accounting/year_comparison.h"
#include "pipeline/pipeline.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace veltrona::accounting {
namespace {

using testing::TempFolder;

std::string fixture(const std::string& name) { return testing::read_text(testing::source_path("tests/data/poprzedni_rok/" + name)); }

// The figures the pipeline gathers from `text`, read without a schema.
model::YearFigures figures_of(const std::string& text) {
    TempFolder folder;
    std::optional<model::YearFigures> figures;
    pipeline::validate_file(folder.write("plik.xml", text), std::nullopt, nullptr, nullptr, nullptr, &figures);
    // Not a fatal assertion, because those can only be used in functions returning void. On
    // failure the test is marked as failed and goes on with empty figures.
    EXPECT_TRUE(figures.has_value());
    return figures.value_or(model::YearFigures{});
}

// `text` without the record of account `code`.
std::string without_account(std::string text, const std::string& code) {
    // The code is searched for together with its tags, so 200 cannot match a longer code that
    // starts with it. From there the search goes back to the opening tag of the record and forward
    // to its closing tag, and everything between them is removed, tags included. The account must
    // exist in the text.
    const auto at = text.find("<tns:S_1>" + code + "</tns:S_1>");
    const auto start = text.rfind("<tns:ZOiS7>", at);
    const std::string close = "</tns:ZOiS7>";
    const auto end = text.find(close, at) + close.size();
    return text.erase(start, end - start);
}

// `text` with an account 240 that opened with 300,00 and closed with `closing`.
std::string with_account_240(const std::string& text, const std::string& closing) {
    // The new record goes in just before the end of the ZOiS element. The search text includes the
    // final bracket, so it does not match the end tag of a single ZOiS7 record. The closing amount
    // is inserted as given and is not derived from the turnover, which lets one helper serve both
    // the zero and the non-zero case.
    return testing::replace_once(text, "</tns:ZOiS>",
                                 "<tns:ZOiS7><tns:S_1>240</tns:S_1><tns:S_2>Pozostałe rozrachunki</tns:S_2>"
                                 "<tns:S_3>240</tns:S_3><tns:S_4>300.00</tns:S_4><tns:S_5>0.00</tns:S_5>"
                                 "<tns:S_6>0.00</tns:S_6><tns:S_7>300.00</tns:S_7><tns:S_8>0.00</tns:S_8>"
                                 "<tns:S_9>300.00</tns:S_9><tns:S_10>" + closing + "</tns:S_10>"
                                 "<tns:S_11>0.00</tns:S_11><tns:S_12_1>BABII3b</tns:S_12_1></tns:ZOiS7></tns:ZOiS>");
}

TEST(YearFigures, AreGatheredFromTheHeaderAndEveryAccountAsTheFileStreams) {
    const model::YearFigures figures = figures_of(fixture("rok_2024.xml"));
    EXPECT_EQ(figures.nip, "6772314807");
    EXPECT_EQ(figures.year_from, "2024-01-01");
    EXPECT_EQ(figures.year_to, "2024-12-31");
    EXPECT_EQ(figures.period_from, "2024-01-01");
    EXPECT_EQ(figures.period_to, "2024-12-31");
    EXPECT_EQ(figures.purpose, "1");
    EXPECT_EQ(figures.created, "2025-03-14T09:30:00Z");
    EXPECT_EQ(figures.currency, "PLN");
    EXPECT_EQ(figures.variant, "1");
    EXPECT_EQ(figures.accounts.size(), 13u);
    const model::AccountFigures& account = figures.accounts.at("200");
    EXPECT_EQ(account.name, "Rozrachunki z odbiorcami i dostawcami");
    EXPECT_EQ(account.amount(model::AmountField::S_4).to_string(), "8000.00");
    EXPECT_EQ(account.amount(model::AmountField::S_9).to_string(), "15990.00");
    // An account can close with a balance on both sides. They are kept apart, 12920 and 6150, and
    // not reduced to a net 6770.
    EXPECT_EQ(account.amount(model::AmountField::S_10).to_string(), "12920.00");
    EXPECT_EQ(account.amount(model::AmountField::S_11).to_string(), "6150.00");
    // A mark missing from the file is an empty string in its place, so the positions of the others
    // do not shift.
    EXPECT_EQ(account.marks, (std::array<std::string, 3>{"BABII3a_D12", "BPBIII3d_D12", ""}));
    EXPECT_FALSE(account.unreadable);
}

TEST(YearFigures, AreTheSameWhenTheFileIsReadTwiceForItsOrder) {
    // The header after the journal: the first reading only gathers facts, the second checks.
    std::string text = fixture("rok_2024.xml");
    const auto start = text.find("<tns:Naglowek>");
    const std::string close = "</tns:Naglowek>";
    // The end is measured past the closing tag, so the header is cut and moved as one complete
    // element.
    const auto end = text.find(close) + close.size();
    // A copy has to be taken before the erase, which removes this range from the text.
    const std::string header = text.substr(start, end - start);
    text.erase(start, end - start);
    text = testing::replace_once(text, "<tns:Ctrl>", header + "<tns:Ctrl>");
    TempFolder folder;
    std::optional<model::YearFigures> figures;
    int readings = 0;
    pipeline::validate_file(folder.write("plik.xml", text), std::nullopt, nullptr, nullptr, &readings, &figures);
    // Confirms that the two-pass route was really taken; otherwise the figures below would prove
    // nothing about it. The account count of 13 also shows that the two passes do not add accounts
    // twice.
    EXPECT_EQ(readings, 2);
    ASSERT_TRUE(figures.has_value());
    EXPECT_EQ(figures->year_from, "2024-01-01");
    EXPECT_EQ(figures->accounts.size(), 13u);
    EXPECT_EQ(figures->accounts.at("202").amount(model::AmountField::S_11).to_string(), "6150.00");
}

TEST(YearFigures, AreNotGatheredFromAFileThatIsNotWellFormed) {
    TempFolder folder;
    // It starts out holding a value, so the final check proves that validate_file clears it and
    // does not just leave it untouched.
    std::optional<model::YearFigures> figures = model::YearFigures{};
    // Cutting the text after 3000 bytes leaves elements unclosed, which makes the document not
    // well formed.
    pipeline::validate_file(folder.write("plik.xml", fixture("rok_2024.xml").substr(0, 3000)), std::nullopt, nullptr,
                            nullptr, nullptr, &figures);
    EXPECT_FALSE(figures.has_value());
}

// What differs between findings. The category and the field path are the same in each case and are
// checked directly in the loop.
struct Expected {
    model::Level level;
    std::string code;
    std::string account;
    std::string message;
};

TEST(CompareYears, FindsExactlyTheAccountsWhoseCarryOverIsBroken) {
    const std::string last_year = fixture("rok_2023.xml");
    // This year's figures are gathered once and stay unchanged; each case alters only the text of
    // last year's file.
    const model::YearFigures this_year = figures_of(fixture("rok_2024.xml"));
    struct Case {
        std::string name;
        std::string previous;
        std::vector<Expected> expected;
    };
    // Differences are this year's opening minus last year's closing, so 1000 - 1200 gives -200. In
    // the case of account 200 both sides are raised by 1000: the net is 1850 either way, 9000 -
    // 7150 and 8000 - 6150, so comparing net balances would miss it. An account absent this year
    // is reported only if it closed with a balance.
    const std::vector<Case> cases = {
        {"carried over unchanged", last_year, {}},
        {"one closing balance differs",
         testing::replace_once(last_year, "<tns:S_10>1000.00</tns:S_10>", "<tns:S_10>1200.00</tns:S_10>"),
         {{model::Level::error, "BO_NIEZGODNY_Z_BZ", "130-02",
           "Konto 130-02: bilans otwarcia (S_4 Wn 1 000,00; S_5 Ma 0,00) różni się od bilansu zamknięcia "
           "poprzedniego roku (S_10 Wn 1 200,00; S_11 Ma 0,00); różnica Wn -200,00, Ma 0,00."}}},
        {"the credit side differs with the same net balance",
         testing::replace_once(
             testing::replace_once(last_year, "<tns:S_10>8000.00</tns:S_10>", "<tns:S_10>9000.00</tns:S_10>"),
             "<tns:S_11>6150.00</tns:S_11>", "<tns:S_11>7150.00</tns:S_11>"),
         {{model::Level::error, "BO_NIEZGODNY_Z_BZ", "200",
           "Konto 200: bilans otwarcia (S_4 Wn 8 000,00; S_5 Ma 6 150,00) różni się od bilansu zamknięcia "
           "poprzedniego roku (S_10 Wn 9 000,00; S_11 Ma 7 150,00); różnica Wn -1 000,00, Ma -1 000,00."}}},
        {"a mark changed",
         testing::replace_once(last_year, "<tns:S_12_1>BABII3b</tns:S_12_1>", "<tns:S_12_1>BPBIII3d_D12</tns:S_12_1>"),
         {{model::Level::warning, "ZNACZNIK_ZMIENIONY", "221",
           "Konto 221: znacznik S_12_1 zmienił się od poprzedniego roku: był „BPBIII3d_D12”, jest „BABII3b”."}}},
        {"a mark that was not there last year",
         testing::replace_once(last_year, "<tns:S_12_2>BPBIII3d_D12</tns:S_12_2>", ""),
         {{model::Level::warning, "ZNACZNIK_ZMIENIONY", "200",
           "Konto 200: znacznik S_12_2 zmienił się od poprzedniego roku: był brak, jest „BPBIII3d_D12”."}}},
        {"a new account with an opening balance", without_account(last_year, "130-02"),
         {{model::Level::error, "NOWE_KONTO_Z_BO", "130-02",
           "Konto 130-02 ma bilans otwarcia (S_4 Wn 1 000,00; S_5 Ma 0,00), a w poprzednim roku go nie było."}}},
        {"an account closed to zero and absent this year", with_account_240(last_year, "0.00"), {}},
        {"an account closed with a balance and absent this year", with_account_240(last_year, "300.00"),
         {{model::Level::error, "BO_NIEZGODNY_Z_BZ", "240",
           "Konto 240 zamknęło poprzedni rok saldem (S_10 Wn 300,00; S_11 Ma 0,00), a w tym roku go nie ma; "
           "różnica Wn -300,00, Ma 0,00."}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument names this year's file and comes back as the field path of each
        // finding.
        const auto findings = compare_years(figures_of(c.previous), this_year, "rok_2024.xml");
        // Fatal, because the loop uses one index for both lists. The findings have to come in the
        // expected order as well.
        ASSERT_EQ(findings.size(), c.expected.size());
        for (std::size_t i = 0; i < findings.size(); ++i) {
            EXPECT_EQ(findings[i].level, c.expected[i].level);
            EXPECT_EQ(findings[i].category, "POPRZEDNI_ROK");
            EXPECT_EQ(findings[i].code, c.expected[i].code);
            EXPECT_EQ(findings[i].account_number, c.expected[i].account);
            EXPECT_EQ(findings[i].message, c.expected[i].message);
            EXPECT_EQ(findings[i].field_path, "rok_2024.xml");
        }
    }
}

TEST(CompareYears, PairsTheSameTaxpayersFollowingYear) {
    // Fills in just the taxpayer and the limits of the tax year; the other fields keep their
    // defaults, so the pairing cannot depend on them.
    auto year = [](std::string nip, std::string from, std::string to) {
        model::YearFigures figures;
        figures.nip = std::move(nip);
        figures.year_from = std::move(from);
        figures.year_to = std::move(to);
        return figures;
    };
    struct Case {
        model::YearFigures previous;
        model::YearFigures current;
        bool follows;
    };
    // The next year must start on the day after the previous one ends, whatever its length:
    // 2024-02-29 is followed by 2024-03-01, while an end on 2023-12-30 leaves a day between. Two
    // empty NIPs are equal but do not pair, and a date without padding such as 2024-1-01 is not
    // accepted.
    const Case cases[] = {
        {year("6772314807", "2023-01-01", "2023-12-31"), year("6772314807", "2024-01-01", "2024-12-31"), true},
        {year("6772314807", "2023-07-01", "2024-02-29"), year("6772314807", "2024-03-01", "2025-02-28"), true},
        {year("6772314807", "2023-01-01", "2023-12-31"), year("5260250274", "2024-01-01", "2024-12-31"), false},
        {year("6772314807", "2023-01-01", "2023-12-30"), year("6772314807", "2024-01-01", "2024-12-31"), false},
        {year("6772314807", "2024-01-01", "2024-12-31"), year("6772314807", "2024-01-01", "2024-12-31"), false},
        {year("", "2023-01-01", "2023-12-31"), year("", "2024-01-01", "2024-12-31"), false},
        {year("6772314807", "2023-01-01", "2023-12-31"), year("6772314807", "2024-1-01", "2024-12-31"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(follows(c.previous, c.current), c.follows) << c.previous.year_to << " " << c.current.year_from;
    }
}

TEST(CheckPreviousYear, SaysWhenNoFileFollowsOrTheLastYearCouldNotBeRead) {
    const model::YearFigures last_year = figures_of(fixture("rok_2023.xml"));
    const model::YearFigures this_year = figures_of(fixture("rok_2024.xml"));
    // Has the right tax year but another NIP, so it tests that the year alone does not make a
    // pair.
    model::YearFigures other_taxpayer = this_year;
    other_taxpayer.nip = "5260250274";

    // The matching file is neither first nor last, so the ones around it have to be passed over,
    // the last of them without figures. The result lists the previous year's file and then its
    // match; the files that were not used are left out.
    const auto paired = check_previous_year({"/k/rok_2023.xml", &last_year},
                                            {{"/k/inny.xml", &other_taxpayer}, {"/k/rok_2024.xml", &this_year},
                                             {"/k/nieczytelny.xml", nullptr}});
    EXPECT_EQ(paired.files, (std::vector<std::string>{"/k/rok_2023.xml", "/k/rok_2024.xml"}));
    EXPECT_TRUE(paired.issues.empty());
    EXPECT_EQ(paired.status(), model::Status::ok);

    // With no following year there is nothing to compare, and this is reported as an error so that
    // it cannot pass for a clean comparison.
    const auto alone = check_previous_year({"/k/rok_2023.xml", &last_year}, {{"/k/inny.xml", &other_taxpayer}});
    ASSERT_EQ(alone.issues.size(), 1u);
    EXPECT_EQ(alone.issues[0].code, "BRAK_KOLEJNEGO_ROKU");
    EXPECT_EQ(alone.issues[0].message,
              "Żaden ze sprawdzanych plików nie jest rokiem podatkowym następującym po roku z pliku „rok_2023.xml” "
              "(NIP 6772314807, rok 2023-01-01 – 2023-12-31); bilansu otwarcia nie porównano.");
    EXPECT_EQ(alone.status(), model::Status::error);

    // Without last year's figures the check ends in its own finding, even though a readable file
    // of this year is there.
    const auto unread = check_previous_year({"/k/rok_2023.xml", nullptr}, {{"/k/rok_2024.xml", &this_year}});
    ASSERT_EQ(unread.issues.size(), 1u);
    EXPECT_EQ(unread.issues[0].code, "POPRZEDNI_ROK_NIEODCZYTANY");
    EXPECT_EQ(unread.errors(), 1);
}

TEST(PolishAmount, GroupsThousandsWithSpacesAndWritesADecimalComma) {
    // The number of decimals is kept as given: 999.5 is not padded to two places and -100000 gets
    // no comma. The minus sign does not count as a digit when grouping, so -200.00 gets no space
    // after it.
    const std::pair<const char*, const char*> cases[] = {
        {"0.00", "0,00"},          {"999.5", "999,5"},        {"1000.00", "1 000,00"},
        {"-200.00", "-200,00"},    {"1234567.89", "1 234 567,89"}, {"-100000", "-100 000"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(polish_amount(*platform::Decimal::parse(text)), expected);
}

}  // namespace
}  // namespace veltrona::accounting
