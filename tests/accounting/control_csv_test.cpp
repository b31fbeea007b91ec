#include "accounting/control_csv.h"

#include "accounting/options.h"
#include "platform/text.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace veltrona::accounting {
namespace {

using testing::TempFolder;

const std::pair<std::string, std::string> kRequired{"a", "b"};

// A record as row number and every header column's cell, easy to compare.
struct Row {
    std::size_t row;
    std::vector<std::string> cells;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
    out << "row " << row.row << ":";
    for (const auto& cell : row.cells) out << " " << platform::quoted(cell);
    return out;
}

std::vector<Row> rows_of(const std::vector<ControlRecord>& records) {
    std::vector<Row> rows;
    for (const auto& record : records) {
        Row row{record.row(), {}};
        for (std::size_t column = 0; column < record.names().size(); ++column) {
            row.cells.emplace_back(record.cell(column));
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<Row> read_rows(const std::string& content, const CsvLimits& limits = {}) {
    TempFolder folder;
    return rows_of(csv_records(folder.write("f.csv", content), kRequired, limits));
}

// The message of the OptionsError that reading the content raises, or "<read>" when it reads.
std::string read_failure(const std::string& content, const CsvLimits& limits = {}) {
    TempFolder folder;
    try {
        csv_records(folder.write("f.csv", content), kRequired, limits);
    } catch (const OptionsError& error) {
        return error.what();
    }
    return "<read>";
}

struct RowsCase {
    std::string content;
    std::vector<Row> expected;
};

TEST(ControlCsvSeparator, FirstLineChoosesSemicolonThenTabThenComma) {
    const RowsCase cases[] = {
        {"a;b\tc,d;b\n1,5;x\t2;3\n", {{2, {"1,5", "x\t2", "3"}}}},  // names: a, b\tc,d, b
        {"a\tb,c\tb\n1,5\t2;3\t4\n", {{2, {"1,5", "2;3", "4"}}}},
        {"a,b\n1;5,2\t3\n", {{2, {"1;5", "2\t3"}}}},
        {"a,b\n1,2;3\n", {{2, {"1", "2;3"}}}},  // a semicolon after the first line does not count
    };
    for (const auto& c : cases) EXPECT_EQ(read_rows(c.content), c.expected) << platform::quoted(c.content);
}

TEST(ControlCsvHeader, NamesAreTrimmedAndLowerCasedAndExtraColumnsTravel) {
    TempFolder folder;
    auto records = csv_records(folder.write("f.csv", " A ;B\u00a0;\tŁączna SUMA\n1;2;3\n"), kRequired);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].names(), (std::vector<std::string>{"a", "b", "łączna suma"}));
    EXPECT_EQ(records[0].cell("a"), "1");
    EXPECT_EQ(records[0].cell("b"), "2");
    EXPECT_EQ(records[0].cell("łączna suma"), "3");
    EXPECT_THROW((void)records[0].cell("c"), std::out_of_range);
    EXPECT_THROW((void)records[0].cell(3), std::out_of_range);
}

TEST(ControlCsvHeader, RepeatedOrMissingNamesFailNamingTheFileOnly) {
    const std::string expected = "Nieprawidlowe naglowki CSV: kontrola.csv; wymagane: a, b";
    const std::string headers[] = {
        "a;b;A\n",   // repeated after lower-casing
        "a;b; b \n", // repeated after trimming
        "a;b;;\n",   // two empty names count as equal
        "a;c\n",     // required name missing
        "b\n",
        "a,b;x\n",   // the semicolon wins, so the names are 'a,b' and 'x'
    };
    TempFolder folder;
    for (const auto& header : headers) {
        auto path = folder.write("dir/kontrola.csv", header + "1;2\n");
        try {
            csv_records(path, kRequired);
            ADD_FAILURE() << "no failure for " << platform::quoted(header);
        } catch (const OptionsError& error) {
            EXPECT_EQ(error.what(), expected) << platform::quoted(header);
        }
    }
}

TEST(ControlCsvEmpty, BlankFirstLineFailsWithThePathAsPassed) {
    const std::string contents[] = {
        "", "\n", " \t\r\na;b\n1;2\n", "\na;b\n1;2\n", "\r\na;b\n", "\u00a0\u3000\na;b\n", "\xEF\xBB\xBF", "\xEF\xBB\xBF \n",
    };
    TempFolder folder;
    for (const auto& content : contents) {
        auto path = folder.write("sub/pusty.csv", content);
        try {
            csv_records(path, kRequired);
            ADD_FAILURE() << "no failure for " << platform::quoted(content);
        } catch (const OptionsError& error) {
            EXPECT_EQ(error.what(), "Plik CSV jest pusty: " + path.string()) << platform::quoted(content);
        }
    }
}

TEST(ControlCsvBom, ByteOrderMarkAtTheStartIsSkippedAndNowhereElse) {
    const std::string content = "a;b\n1;2\n\xEF\xBB\xBFx;3\n";
    const std::vector<Row> expected = {{2, {"1", "2"}}, {3, {"\ufeffx", "3"}}};
    EXPECT_EQ(read_rows(content), expected);
    EXPECT_EQ(read_rows("\xEF\xBB\xBF" + content), expected);
}

TEST(ControlCsvRows, BlankLinesTakeNoNumberAndAMultiLineRecordTakesOne) {
    const std::string content = "a;b\n\n1;2\n\r\n\"x\ny\";3\n;\n \n4;5\n\n";
    // ';' is row 4 and ' ' row 5: both dropped, both numbered.
    const std::vector<Row> expected = {{2, {"1", "2"}}, {3, {"x\ny", "3"}}, {6, {"4", "5"}}};
    EXPECT_EQ(read_rows(content), expected);
}

TEST(ControlCsvRows, LinesMayEndInCrLfLfOrCr) {
    const std::vector<Row> expected = {{2, {"1", "2"}}, {3, {"3", "4"}}, {4, {"5", ""}}};
    const std::string contents[] = {
        "a;b\n1;2\n3;4\n5\n", "a;b\r\n1;2\r\n3;4\r\n5\r\n", "a;b\r1;2\r3;4\r5\r",
        "a;b\r\n1;2\r3;4\n5",   // mixed, and no line end at the very end
        "a;b\r\r\n1;2\n\r3;4\r\n\r\n5",  // blank lines of each kind between
    };
    for (const auto& content : contents) EXPECT_EQ(read_rows(content), expected) << platform::quoted(content);
}

TEST(ControlCsvCells, QuotingFollowsTheUsualCsvRules) {
    const RowsCase cases[] = {
        {"\"1;2\";\"x\"\"y\"", {{2, {"1;2", "x\"y"}}}},            // separator and doubled quote inside quotes
        {"\"l1\r\nl2\";\"l3\rl4\"", {{2, {"l1\r\nl2", "l3\rl4"}}}},  // line breaks kept as written
        {"\"ab\"cd;e", {{2, {"abcd", "e"}}}},                       // text after the closing quote joins the cell
        {"ab\"c;d\"", {{2, {"ab\"c", "d\""}}}},                     // a quote inside an unquoted cell is text
        {" \"q\" ;z", {{2, {"\"q\"", "z"}}}},                       // a quote after a blank does not open quoting
        {"\"\";x", {{2, {"", "x"}}}},
        {"\"open;x\n5;6", {{2, {"open;x\n5;6", ""}}}},              // a quote left open runs to the end of the file
        {"x", {{2, {"x", ""}}}},                                    // a short line gets empty cells
        {" 1 ;\u00a02\u3000", {{2, {"1", "2"}}}},                   // cells trimmed in the Unicode sense
        {"\"\";\" \"\n7;8", {{3, {"7", "8"}}}},                     // quoted empty cells make an empty record
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_rows("a;b\n" + c.content), c.expected) << platform::quoted(c.content);
    }
}

TEST(ControlCsvCells, MoreCellsThanTheHeaderFailBeforeEmptyRecordsAreDropped) {
    EXPECT_EQ(read_rows("a;b\n;\n1;2\n"), (std::vector<Row>{{3, {"1", "2"}}}));
    EXPECT_EQ(read_failure("a;b\n;;\n"), "Za duzo kolumn w f.csv, wiersz 2.");
    EXPECT_EQ(read_failure("a;b\n\n1;2\n\n1;2;3\n"), "Za duzo kolumn w f.csv, wiersz 3.");
    EXPECT_EQ(read_failure("a;b\n\"\";\"\";\"\"\n"), "Za duzo kolumn w f.csv, wiersz 2.");
}

struct Utf8Case {
    std::string content;
    std::string offset;
};

TEST(ControlCsvUtf8, TextThatIsNotUtf8FailsAtTheOffendingByte) {
    const Utf8Case cases[] = {
        {"a;b\n1;\xff\n", "6"},
        {"a;b\n\x80;1\n", "4"},                 // stray continuation byte
        {"a;b\n\xc0\xaf;1\n", "4"},             // overlong '/'
        {"a;b\n\xf0\x8f\xbf\xbf;1\n", "4"},     // overlong U+FFFF
        {"a;b\n\xed\xa0\x80;1\n", "4"},         // encoded surrogate
        {"a;b\n\xf4\x90\x80\x80;1\n", "4"},     // above U+10FFFF
        {"a;b\n1;\xe2\x82x\n", "6"},            // sequence cut short
        {"a;b\n1;x\xe2\x82", "7"},              // cut short by the end of the file
        {"a\xe9;b\n", "1"},                     // Latin-2 in the header
        {"\xEF\xBB\xBF\xff;b\n", "3"},          // offsets count the byte-order mark
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_failure(c.content), "Plik kontrolny nie jest tekstem UTF-8: f.csv (bajt " + c.offset + ").")
            << platform::quoted(c.content);
    }
}

TEST(ControlCsvUtf8, EveryWellFormedCharacterReads) {
    const std::string cell = "zażółć \u00e9 \u20ac \ufffd \U0001F600 \U0010FFFF \u0800 \u0080";
    EXPECT_EQ(read_rows("a;b\n" + cell + ";1\n"), (std::vector<Row>{{2, {cell, "1"}}}));
}

TEST(ControlCsvUtf8, CharactersAcrossReadChunksAreJudgedWhole) {
    // The file is read in chunks of 64 KiB; put a two-byte and a four-byte character across
    // the first boundary and a broken one past it.
    const std::string head = "a;b\n";
    std::string cell(65535 - head.size(), 'x');
    EXPECT_EQ(read_rows(head + cell + "ł;1\n"), (std::vector<Row>{{2, {cell + "ł", "1"}}}));
    std::string shorter(65534 - head.size(), 'x');
    EXPECT_EQ(read_rows(head + shorter + "\U0001F600;1\n"), (std::vector<Row>{{2, {shorter + "\U0001F600", "1"}}}));
    EXPECT_EQ(read_failure(head + cell + "\xc5;1\n"), "Plik kontrolny nie jest tekstem UTF-8: f.csv (bajt 65535).");
}

TEST(ControlCsvFiles, MissingOrUnreadableFileFailsWithTheSystemWording) {
    TempFolder folder;
    const auto missing = folder.path() / "brak.csv";
    try {
        csv_records(missing, kRequired);
        ADD_FAILURE() << "no failure for a missing file";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ENOENT);
        EXPECT_EQ(std::string(error.what()), "[Errno 2] No such file or directory: '" + missing.string() + "'");
    }
    const auto directory = folder.path() / "katalog.csv";
    std::filesystem::create_directory(directory);
    try {
        csv_records(directory, kRequired);
        ADD_FAILURE() << "no failure for a folder";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), EISDIR);
        EXPECT_EQ(std::string(error.what()), "[Errno 21] Is a directory: '" + directory.string() + "'");
    }
}

TEST(ControlCsvLimits, CellOfAbsurdSizeFailsWithTheDefaultLimit) {
    const std::string largest(CsvLimits{}.max_cell_bytes, 'x');
    EXPECT_EQ(read_rows("a;b\n1;2\n" + largest + ";1\n").at(1), (Row{3, {largest, "1"}}));
    EXPECT_EQ(read_failure("a;b\n1;2\n" + largest + "x;1\n"), "Za dluga komorka w f.csv, wiersz 3 (limit 1 MiB).");
}

struct LimitCase {
    CsvLimits limits;
    std::string content;
    std::string failure;  // "<read>" when the content is within the limits
};

TEST(ControlCsvLimits, EachLimitAllowsItsSizeAndRefusesOneMore) {
    const LimitCase cases[] = {
        {{.max_cell_bytes = 4}, "a;b\n1234;\"12\"\"3\"\n", "<read>"},  // quotes do not count, a doubled one once
        {{.max_cell_bytes = 4}, "a;b\n1;\"12345\"\n", "Za dluga komorka w f.csv, wiersz 2 (limit 4 B)."},
        {{.max_record_bytes = 8}, "a;b\n1234;567\r\n\n\n\n\n\n\n\n\n\n1;2", "<read>"},  // line ends do not count
        {{.max_record_bytes = 8}, "a;b\n1;2\n\"1\n2\";5678\n", "Za dlugi wiersz w f.csv, wiersz 3 (limit 8 B)."},
        {{.max_record_bytes = 8}, "a;b;cdefgh\n", "Za dlugi wiersz w f.csv, wiersz 1 (limit 8 B)."},
        {{.max_records = 2}, "a;b\n1;2\n\n\n3;4\n", "<read>"},
        {{.max_records = 2}, "a;b\n1;2\n;\n3;4\n", "Za duzo wierszy w f.csv (limit 2)."},  // dropped rows count
        {{.max_file_bytes = 10}, "a;b\n1;2\n;\n", "<read>"},
        {{.max_file_bytes = 10}, "a;b\n1;2\n;\n\n", "Za duzy plik kontrolny f.csv (limit 10 B)."},
        {{.max_file_bytes = 3 << 20}, "a;b\n" + std::string(3 << 20, '\n'), "Za duzy plik kontrolny f.csv (limit 3 MiB)."},
    };
    for (const auto& c : cases) EXPECT_EQ(read_failure(c.content, c.limits), c.failure) << platform::quoted(c.content);
}

TEST(ControlCsvLimits, ProblemsAreReportedInFileOrder) {
    const CsvLimits small{.max_cell_bytes = 4};
    EXPECT_EQ(read_failure("a;b\n\xff;12345\n", small), "Plik kontrolny nie jest tekstem UTF-8: f.csv (bajt 4).");
    EXPECT_EQ(read_failure("a;b\n12345;\xff\n", small), "Za dluga komorka w f.csv, wiersz 2 (limit 4 B).");
    EXPECT_EQ(read_failure("a;b\n1;2;3\n\xff\n"), "Za duzo kolumn w f.csv, wiersz 2.");
    EXPECT_EQ(read_failure("a;a\n\xff\n"), "Nieprawidlowe naglowki CSV: f.csv; wymagane: a, b");
}

struct AmountCase {
    std::string raw;
    std::string expected;
};

TEST(ControlCsvAmount, SpacesGoAndACommaIsTheDecimalPoint) {
    const AmountCase cases[] = {
        {"1 234,56", "1234.56"}, {"1234.56", "1234.56"}, {"-12,5", "-12.5"},     {"1\u00a0234,50", "1234.50"},
        {"- 300", "-300"},       {",5", "0.5"},          {"+1 000 000", "1000000"}, {"12,30", "12.30"},
        {"1e3", "1E+3"},
    };
    for (const auto& c : cases) EXPECT_EQ(import_number(c.raw).to_string(), c.expected) << platform::quoted(c.raw);
}

TEST(ControlCsvAmount, UnreadableAmountFailsWithTheCellQuoted) {
    const AmountCase cases[] = {
        {"1.234,56", "'1.234,56'"}, {"", "''"},          {"abc", "'abc'"},
        {"1\u202f234", "'1\\u202f234'"},  // only the ordinary and the no-break space are removed
        {"1,2,3", "'1,2,3'"},       {"NaN", "'NaN'"},   {"1_000", "'1_000'"},
        {"it's", "\"it's\""},
    };
    for (const auto& c : cases) {
        try {
            import_number(c.raw);
            ADD_FAILURE() << "no failure for " << platform::quoted(c.raw);
        } catch (const OptionsError& error) {
            EXPECT_EQ(error.what(), "Nieprawidlowa kwota w pliku kontrolnym: " + c.expected);
        }
    }
}

}  // namespace
}  // namespace veltrona::accounting
