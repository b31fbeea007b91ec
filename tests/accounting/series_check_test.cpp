// A year split into files for consecutive periods: grouping, versions and the group's
// findings, over figures written out here (the figures' gathering from real files is
// covered where the terminal program runs a series).
#include "accounting/series_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace veltrona::accounting {
namespace {

using model::AccountFigures;
using model::YearFigures;

// Turns a literal into whole cents, so "310.00" becomes 31000. Neither step is checked, so the
// text must be a valid decimal that fits whole cents.
std::int64_t grosze(const char* text) { return *model::cents_of(*platform::Decimal::parse(text)); }

AccountFigures account(const char* opening_debit, const char* period_debit, const char* period_credit,
                       const char* cumulative_debit, const char* cumulative_credit, const char* closing_debit) {
    AccountFigures figures;
    figures.name = "Konto";
    // The positions follow S_4 to S_11 with debit before credit: opening 0 and 1, period 2 and 3,
    // cumulative 4 and 5, closing 6 and 7. The tests below spoil single values by these indexes,
    // such as cents[4] for S_8. Opening and closing credit are fixed at zero.
    figures.cents = {grosze(opening_debit),    0, grosze(period_debit), grosze(period_credit), grosze(cumulative_debit),
                     grosze(cumulative_credit), grosze(closing_debit), 0};
    // Index 0 is the mark reported as S_12_1.
    figures.marks = {"BAA", "", "PD1"};
    return figures;
}

// Everything but the period is the same in each file, so the files share the taxpayer and tax year
// they are grouped by and no header field differs. A test that needs another group or a header
// fault overwrites a field afterwards.
YearFigures period(const char* from, const char* to) {
    YearFigures figures;
    figures.nip = "6772314807";
    figures.year_from = "2024-01-01";
    figures.year_to = "2024-12-31";
    figures.period_from = from;
    figures.period_to = to;
    figures.purpose = "1";
    figures.created = "2025-01-10T10:00:00Z";
    figures.currency = "PLN";
    figures.variant = "1";
    return figures;
}

// Three files that continue each other: account 100 opens with 1000 and turns over 100 Wn and
// 40 Ma in each period; account 200 only in the first two (it closes to zero there).
std::vector<YearFigures> consistent_year() {
    // Each period starts the day after the previous one ends, and together they run from the first
    // to the last day of the tax year.
    std::vector<YearFigures> year = {period("2024-01-01", "2024-04-30"), period("2024-05-01", "2024-08-31"),
                                     period("2024-09-01", "2024-12-31")};
    year[0].accounts["100"] = account("1000.00", "100.00", "40.00", "100.00", "40.00", "1060.00");
    // The opening balance stays that of the year in each file, not the previous closing. The
    // cumulative turnover is the previous file's plus the period's, 100 + 100 = 200 and 40 + 40 =
    // 80, and the closing balance is 1000 + 200 - 80 = 1120.
    year[1].accounts["100"] = account("1000.00", "100.00", "40.00", "200.00", "80.00", "1120.00");
    year[2].accounts["100"] = account("1000.00", "100.00", "40.00", "300.00", "120.00", "1180.00");
    // Only the first file gets this account, and all its amounts are zero, so its absence from the
    // later files is no finding. Account 100 going missing after real turnover is one.
    year[0].accounts["200"] = account("0.00", "0.00", "0.00", "0.00", "0.00", "0.00");
    year[0].entry_numbers["SPRZ"] = {"1", "2", "3"};
    year[1].entry_numbers["SPRZ"] = {"4", "5"};
    year[2].entry_numbers["SPRZ"] = {"6"};
    // Number 1 is also used by SPRZ in the first file. Numbers are compared within one journal, so
    // this is not a repetition.
    year[2].entry_numbers["BANK"] = {"1"};
    return year;
}

// The default names fit the order of consistent_year(), and the expected messages quote them
// without their directory. With more than three files the caller has to pass one name for each.
// The entries point into `figures`, which must stay alive during the call.
std::vector<model::CrossFileResult> check(const std::vector<YearFigures>& figures, std::vector<std::string> names = {}) {
    if (names.empty()) names = {"/k/styczen_kwiecien.xml", "/k/maj_sierpien.xml", "/k/wrzesien_grudzien.xml"};
    std::vector<NamedFigures> files;
    for (std::size_t i = 0; i < figures.size(); ++i) files.push_back({names[i], &figures[i]});
    return check_series(files);
}

TEST(SeriesCheck, AConsistentYearInAnyOrderHasNoFindingAndCoversTheYear) {
    auto year = consistent_year();
    // After the swap the last period comes first and carries the name c.xml. The result lists a,
    // b, c, so the order of input is not kept.
    std::swap(year[0], year[2]);
    const auto results = check(year, {"/k/c.xml", "/k/b.xml", "/k/a.xml"});
    ASSERT_EQ(results.size(), 1u);
    const model::CrossFileResult& series = results.front();
    EXPECT_EQ(series.title, "Seria plików: NIP 6772314807, rok 2024-01-01 – 2024-12-31");
    // The text after << is evaluated only when the assertion fails, so front() is not called on
    // the empty list.
    EXPECT_TRUE(series.issues.empty()) << series.issues.front().message;
    EXPECT_EQ(series.status(), model::Status::ok);
    EXPECT_EQ(series.files, (std::vector<std::string>{"/k/a.xml", "/k/b.xml", "/k/c.xml"}));
    ASSERT_TRUE(series.series.has_value());
    EXPECT_TRUE(series.series->covers_whole_year);
    EXPECT_EQ(series.series->members.size(), 3u);
}

// One way to break the consistent year. Each change is chosen so that it causes a single finding,
// and a new entry has to keep to that, since the test accepts exactly one issue.
struct Fault {
    const char* name;
    std::function<void(std::vector<YearFigures>&)> spoil;
    const char* code;
    const char* message;  // the one finding's message
    bool covers_whole_year;
};

TEST(SeriesCheck, EachFaultIsOneFindingThatSaysWhatIsWrong) {
    // The amounts in the messages follow from consistent_year(). The cumulative debit should be
    // 200 + 100 = 300, so 310 differs by 10, and a last period starting on 2024-10-01 after one
    // ending on 2024-08-31 leaves out all of September. Only faults in the periods themselves take
    // away the coverage of the year; wrong amounts, marks, numbers or headers leave it true.
    const std::vector<Fault> faults = {
        {"gap", [](auto& year) { year[2].period_from = "2024-10-01"; }, "SERIA_LUKA",
         "Między plikiem „maj_sierpien.xml” (okres do 2024-08-31) a plikiem „wrzesien_grudzien.xml” (okres od "
         "2024-10-01) brakuje okresu 2024-09-01 – 2024-09-30.",
         false},
        {"overlap", [](auto& year) { year[1].period_to = "2024-09-15"; }, "SERIA_NAKLADANIE",
         "Okres pliku „wrzesien_grudzien.xml” (2024-09-01 – 2024-12-31) nakłada się na okres pliku "
         "„maj_sierpien.xml” (2024-05-01 – 2024-09-15).",
         false},
        {"period outside the year", [](auto& year) { year[2].period_to = "2025-01-31"; }, "SERIA_OKRES_POZA_ROKIEM",
         "Okres pliku „wrzesien_grudzien.xml” (2024-09-01 – 2025-01-31) nie mieści się w roku podatkowym "
         "2024-01-01 – 2024-12-31.",
         false},
        {"broken cumulative turnover",
         [](auto& year) { year[2].accounts["100"].cents[4] = grosze("310.00"); }, "SERIA_OBROTY_NARASTAJACE",
         "Konto 100: obroty narastająco w pliku „wrzesien_grudzien.xml” (S_8 Wn 310,00; S_9 Ma 120,00) nie są sumą "
         "obrotów narastająco z pliku „maj_sierpien.xml” i obrotów okresu (Wn 300,00, Ma 120,00); różnica Wn 10,00, "
         "Ma 0,00.",
         true},
        {"another opening balance", [](auto& year) { year[1].accounts["100"].cents[0] = grosze("1200.00"); },
         "SERIA_BO_ROZNY", nullptr, true},
        {"changed mark", [](auto& year) { year[2].accounts["100"].marks[0] = "BAB"; }, "SERIA_ZNACZNIK_ZMIENIONY",
         "Konto 100: znacznik S_12_1 zmienił się w ciągu roku: w pliku „maj_sierpien.xml” „BAA”, w pliku "
         "„wrzesien_grudzien.xml” „BAB”.",
         true},
        {"account with turnover missing later", [](auto& year) { year[2].accounts.erase("100"); }, "SERIA_BRAK_KONTA",
         "Konto 100 ma w pliku „maj_sierpien.xml” obroty narastająco lub saldo (S_8 Wn 200,00; S_9 Ma 80,00; "
         "S_10 Wn 1 120,00; S_11 Ma 0,00), a w pliku „wrzesien_grudzien.xml” go nie ma.",
         true},
        {"new account with earlier turnover",
         [](auto& year) {
             // No earlier file has account 300, so its cumulative turnover should equal that of
             // the period: 7 against 5 gives the difference of 2.
             year[1].accounts["300"] = account("0.00", "5.00", "0.00", "7.00", "0.00", "7.00");
             // Carries the 7 forward with no new turnover, 7 + 0 = 7, so that the third file adds
             // no second finding.
             year[2].accounts["300"] = account("0.00", "0.00", "0.00", "7.00", "0.00", "7.00");
         },
         "SERIA_OBROTY_NARASTAJACE",
         "Konto 300 pojawia się w serii po raz pierwszy w pliku „maj_sierpien.xml”, a jego obroty narastająco "
         "(S_8 Wn 7,00; S_9 Ma 0,00) różnią się od obrotów okresu (S_6 Wn 5,00; S_7 Ma 0,00); różnica Wn 2,00, "
         "Ma 0,00.",
         true},
        {"repeated entry numbers", [](auto& year) { year[2].entry_numbers["SPRZ"] = {"2", "3", "6"}; },
         "SERIA_NUMER_POWTORZONY",
         "Dziennik „SPRZ”: 2 numery zapisów (D_1) występują zarówno w pliku „styczen_kwiecien.xml”, jak i w pliku "
         "„wrzesien_grudzien.xml”: 2, 3.",
         true},
        {"another currency", [](auto& year) { year[1].currency = "EUR"; }, "SERIA_NAGLOWEK_ROZNY",
         "Plik „maj_sierpien.xml” ma DomyslnyKodWaluty „EUR”, a plik „styczen_kwiecien.xml” „PLN”; w jednym roku pole "
         "się nie zmienia.",
         true},
        {"another tax year that overlaps", [](auto& year) { year[2].year_to = "2025-03-31"; },
         "SERIA_ROK_PODATKOWY_ROZNY",
         "Plik „wrzesien_grudzien.xml” podaje rok podatkowy 2024-01-01 – 2025-03-31, a plik „styczen_kwiecien.xml” "
         "2024-01-01 – 2024-12-31.",
         true},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Built anew for each fault, so that one change does not leak into the next case.
        auto year = consistent_year();
        fault.spoil(year);
        const auto results = check(year);
        ASSERT_EQ(results.size(), 1u);
        const model::CrossFileResult& series = results.front();
        ASSERT_EQ(series.issues.size(), 1u) << series.issues.front().message << "\n" << series.issues.back().message;
        EXPECT_EQ(series.issues.front().code, fault.code);
        // A null message means that only the code is compared.
        if (fault.message != nullptr) {
            EXPECT_EQ(series.issues.front().message, fault.message);
        }
        EXPECT_EQ(series.series->covers_whole_year, fault.covers_whole_year);
        // A changed mark is the one fault that counts as a warning; the others are errors. The
        // std::string makes the comparison one of text and not of pointers.
        EXPECT_EQ(series.status(), std::string(fault.code) == "SERIA_ZNACZNIK_ZMIENIONY" ? model::Status::warnings
                                                                                        : model::Status::error);
    }
}

TEST(SeriesCheck, AFileOfTheSamePeriodIsAVersionAndTheCorrectionOrTheNewerOneIsUsed) {
    auto year = consistent_year();
    // Copied before year[1] becomes the correction below, so this version keeps purpose 1 and the
    // creation time 2025-01-10.
    YearFigures original = year[1];
    original.accounts["100"].cents[4] = grosze("999.00");  // would break the series if used
    YearFigures newer_original = year[1];
    newer_original.created = "2025-02-01T08:00:00Z";
    year[1].purpose = "2";
    year[1].created = "2025-01-05T10:00:00Z";  // a correction wins even when created earlier
    year.push_back(original);
    year.push_back(newer_original);
    const auto results =
        check(year, {"/k/1.xml", "/k/2_korekta.xml", "/k/3.xml", "/k/2_pierwotny.xml", "/k/2_ponownie.xml"});
    ASSERT_EQ(results.size(), 1u);
    const model::CrossFileResult& series = results.front();
    EXPECT_TRUE(series.issues.empty()) << series.issues.front().message;
    // Only the version in use is listed for each period, whereas the members also include those
    // set aside, which makes five.
    EXPECT_EQ(series.files, (std::vector<std::string>{"/k/1.xml", "/k/2_korekta.xml", "/k/3.xml"}));
    ASSERT_EQ(series.series->members.size(), 5u);
    // The members in use take the first three places and the versions set aside follow them.
    EXPECT_FALSE(series.series->members[3].used);
    EXPECT_FALSE(series.series->members[4].used);
    EXPECT_EQ(series.series->members[3].file, "/k/2_ponownie.xml");  // the newer original first
    EXPECT_EQ(series.series->members[4].file, "/k/2_pierwotny.xml");

    // Gathered file by file, the versions set aside drop their figures and the result is the same.
    SeriesFigures gathered;
    const std::vector<std::string> names = {"/k/1.xml", "/k/2_korekta.xml", "/k/3.xml", "/k/2_pierwotny.xml",
                                            "/k/2_ponownie.xml"};
    // The correction is added before both originals, so the versions set aside here are ones that
    // arrive after the better one is already known.
    for (std::size_t i = 0; i < year.size(); ++i) gathered.add(names[i], year[i]);
    const auto again = gathered.check();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again.front().files, series.files);
    EXPECT_EQ(again.front().issues, series.issues);
    ASSERT_EQ(again.front().series->members.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(again.front().series->members[i].file, series.series->members[i].file);
        EXPECT_EQ(again.front().series->members[i].used, series.series->members[i].used);
    }
}

TEST(SeriesCheck, FilesAreGroupedByTaxpayerAndTaxYearAndLoneFilesMakeNoSeries) {
    auto year = consistent_year();
    // It has the same period as year[0] but another NIP. Being the only file of that taxpayer, it
    // must neither join the first series nor form one.
    YearFigures other_taxpayer = year[0];
    other_taxpayer.nip = "5260250274";
    YearFigures next_year = period("2025-01-01", "2025-06-30");
    next_year.year_from = "2025-01-01";
    next_year.year_to = "2025-12-31";
    YearFigures next_year_rest = next_year;
    next_year_rest.period_from = "2025-07-01";
    next_year_rest.period_to = "2025-12-31";
    // The NIP and tax year still match the first series. An empty period start alone is enough to
    // keep the file out, and /x.xml appears in neither result.
    YearFigures unread_header = year[1];
    unread_header.period_from = "";
    // The groups are mixed, and the second half of 2025 stands before the first. The expected
    // order /e.xml, /d.xml therefore shows sorting by period, not by name or position.
    const std::vector<YearFigures> files = {year[0],        year[1], other_taxpayer, next_year_rest, year[2],
                                            next_year,      unread_header};
    const auto results = check(files, {"/a.xml", "/b.xml", "/inny.xml", "/d.xml", "/c.xml", "/e.xml", "/x.xml"});
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].files, (std::vector<std::string>{"/a.xml", "/b.xml", "/c.xml"}));
    EXPECT_TRUE(results[0].issues.empty());
    EXPECT_EQ(results[1].title, "Seria plików: NIP 6772314807, rok 2025-01-01 – 2025-12-31");
    EXPECT_EQ(results[1].files, (std::vector<std::string>{"/e.xml", "/d.xml"}));
    // Without figures a file takes no part; versions of one period alone make no series.
    std::vector<NamedFigures> with_unread = {{"/a.xml", &year[0]}, {"/b.xml", nullptr}};
    EXPECT_TRUE(check_series(with_unread).empty());
    // Both names share the same figures and hence the same period. A series needs at least two
    // different periods, not merely two files.
    std::vector<NamedFigures> versions = {{"/a.xml", &year[0]}, {"/a_korekta.xml", &year[0]}};
    EXPECT_TRUE(check_series(versions).empty());
}

}  // namespace
}  // namespace veltrona::accounting
