// The stylesheet lines that give each file its pages: a header that no file name can break out
// of, and the late layout of a file with many findings.
#include "outputs/report_paper.h"

#include "outputs/html_escape.h"

#include "support/raw_finding.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrona::outputs {
namespace {

TEST(ReportPaper, PageHeaderNamesFileNipAndPeriodAsACssStringNothingCanLeave) {
    // The name tries to leave the string with a quote, a tag and a backslash, and ends with a byte
    // that is not UTF-8. Each is expected as a hex escape closed by a space, the quote as \22 and
    // the bad byte as \fffd.
    model::FileResult hostile("/dane/a\"<style>\\x\xff.xml");
    hostile.header = model::HeaderData{.DataOd = "2024-01-01", .NIP = "12;}@"};
    model::FileResult plain("/dane/księga główna.xml");
    plain.header = model::HeaderData{.DataOd = "2024-01-01", .DataDo = "2024-12-31", .NIP = "5260250274"};
    model::FileResult without_header("/dane/zly.xml");
    std::string css;
    // The place in the list gives the number in plik-1, plik-2 and plik-3. The results are passed
    // by reference, so they must outlive the call.
    append_page_rules(css, {std::cref(hostile), std::cref(plain), std::cref(without_header)});
    const std::string end = std::string(LINE_END);
    EXPECT_EQ(css, "@media print{#plik-1{page:plik-1}}" + end +
                       "@page plik-1{@top-left{content:\"a\\22 \\3c style\\3e \\5c x\\fffd .xml · NIP "
                       "12\\3b \\7d \\40  · 01.01.2024 – (brak)\";font-size:9px;color:#53667c}}" +
                       end + "@media print{#plik-2{page:plik-2}}" + end +
                       "@page plik-2{@top-left{content:\"księga główna.xml · NIP 5260250274 · 01.01.2024 – "
                       "31.12.2024\";font-size:9px;color:#53667c}}" +
                       end + "@media print{#plik-3{page:plik-3}}" + end +
                       "@page plik-3{@top-left{content:\"zly.xml\";font-size:9px;color:#53667c}}" + end);
}

TEST(ReportPaper, OnlyAFileWithMoreThan2000FindingsIsLaidOutWhenSeen) {
    // The two sides of the limit: 2000 findings keep the normal layout, 2001 get the late one.
    for (const int findings : {2000, 2001}) {
        model::FileResult result("/dane/duzy.xml");
        for (int i = 0; i < findings; ++i) testing::add_raw_finding(result, model::LEVEL_ERROR, "XSD", "KOD", "b");
        std::string css;
        append_page_rules(css, {std::cref(result)});
        // The reserved height, 120060, equals 2001 findings times 60 pixels.
        const std::string late = "#plik-1{content-visibility:auto;contain-intrinsic-size:auto 120060px}";
        EXPECT_EQ(css.find(late) != std::string::npos, findings == 2001) << css;
        // Catches a late layout written with any other height, which the exact text above would
        // miss.
        EXPECT_EQ(css.find("content-visibility") != std::string::npos, findings == 2001) << css;
    }
}

}  // namespace
}  // namespace veltrona::outputs
