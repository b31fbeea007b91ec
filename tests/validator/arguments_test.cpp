// The terminal program's argument parser: the values of --show-issues and --jobs, options
// given more than once, and "--".
#include "support/hostile_inputs_table.h"
#include "validator/arguments.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace veltrona::validator {
namespace {

// Exercises parse_arguments() alone, without validating a file or starting the program. The parser
// returns either options or an exit status and writes its messages to the streams it is given;
// this struct keeps that result together with the text of both streams. The --show-issues test
// goes through parse_show_issues(), while the other tests call the parser directly with whole
// command lines. Accepted lines are judged by the options they produce, refused ones by status 2
// and the wording of the error.
struct Parsed {
    ParsedArguments arguments;
    std::string out;
    std::string err;
};

// A valid --xml is supplied so that the outcome depends on the value alone. The value is passed as
// a separate argument, not after "=", so "-2" also tests that a negative number is not taken for
// an option.
Parsed parse_show_issues(const std::string& value) {
    std::ostringstream out, err;
    auto arguments = parse_arguments({"--xml", "a.xml", "--show-issues", value}, out, err);
    return {std::move(arguments), out.str(), err.str()};
}

TEST(ShowIssuesOption, TakesWhatTheUsualIntegerParsersTake) {
    struct Accepted {
        std::string text;
        long value;
    };
    const Accepted accepted[] = {
        {"0", 0},
        {"12", 12},
        {"+3", 3},
        {"-2", -2},  // leaves out the last two findings
        {"007", 7},
        {" 3", 3},
        {"3 ", 3},
        {"\t 4\n", 4},
        {"-2 ", -2},  // a value, not an option, for the space in it
        {"\u00a05\u3000", 5},  // Unicode white space, as Python's int() strips it
        {"99999999999999999999", LONG_MAX},    // more than there can be: all of them
        {"-99999999999999999999", LONG_MIN},  // leaves out more than there can be: none
        {"9223372036854775807", LONG_MAX},
        {"-9223372036854775808", LONG_MIN},
    };
    for (const auto& c : accepted) {
        auto parsed = parse_show_issues(c.text);
        // Stops here on failure, because the next line reads through the optional.
        ASSERT_TRUE(parsed.arguments.options.has_value()) << "'" << c.text << "': " << parsed.err;
        EXPECT_EQ(parsed.arguments.options->show_issues, c.value) << "'" << c.text << "'";
        EXPECT_EQ(parsed.err, "");
    }

    struct Refused {
        std::string text;
        // Control characters are shown escaped: the escape byte appears as the four characters
        // \x1b, so the message cannot drive the user's terminal.
        std::string shown;  // as the error line quotes it
    };
    // Stricter than Python's int() in one point: "1_000" is refused. A fraction, an exponent, a
    // hex prefix, a double sign and a blank between digits are refused as well.
    const Refused refused[] = {
        {"", "''"}, {" ", "' '"}, {"dużo", "'dużo'"}, {"3.0", "'3.0'"}, {"1 2", "'1 2'"},
        {"+-3", "'+-3'"}, {"0x10", "'0x10'"}, {"3e2", "'3e2'"}, {"1_000", "'1_000'"}, {"\x1b[2J", "'\\x1b[2J'"},
    };
    for (const auto& c : refused) {
        auto parsed = parse_show_issues(c.text);
        EXPECT_FALSE(parsed.arguments.options.has_value()) << c.shown;
        EXPECT_EQ(parsed.arguments.exit_status, 2) << c.shown;
        // Checks the end of the output, which leaves room for other text before the error line.
        EXPECT_TRUE(parsed.err.ends_with("veltrona: error: argument --show-issues: invalid int value: " + c.shown + "\n"))
            << parsed.err;
    }

    // The second pass describes the real outcome in one sentence, to be compared with the
    // documented one. A value that was not read is left out, so the count and the list both show
    // it.
    std::string read_as;
    std::size_t read_count = 0;
    for (const auto& c : accepted) {
        auto parsed = parse_show_issues(c.text);
        if (!parsed.arguments.options) continue;
        read_as += (read_count++ == 0 ? "" : ", ") + std::to_string(parsed.arguments.options->show_issues);
    }
    std::size_t refused_count = 0;
    for (const auto& c : refused) refused_count += parse_show_issues(c.text).arguments.exit_status == 2 ? 1 : 0;
    // With these tables the sentence begins "14 of 14 values read, as 0, 12, 3, -2, 7" and ends
    // with "10 of 10 refused". Adding or removing a row therefore changes it.
    const std::string seen = std::to_string(read_count) + " of " + std::to_string(std::size(accepted)) + " values read, as " + read_as + "; " +
                             std::to_string(refused_count) + " of " + std::to_string(std::size(refused)) +
                             " refused with status 2 and `invalid int value`";
    // The documented text under this key must be changed together with the tables above.
    EXPECT_EQ(testing::documented_outcome("CLI-SHOW-ISSUES-VALUES"), seen) << "outcome: " << seen;
}

TEST(JobsOption, TakesAWholeNumberOfThreadsOrLeavesTheDefault) {
    std::ostringstream out, err;
    auto none = parse_arguments({"--folder", "f"}, out, err);
    ASSERT_TRUE(none.options.has_value());
    // Without the option the field stays empty, so the parser itself chooses no number of threads.
    EXPECT_FALSE(none.options->jobs.has_value());

    // Both ends of the range, 1 and 256, are included; a plus sign and blanks around the number
    // are allowed.
    const std::pair<std::string, int> accepted[] = {{"1", 1}, {"2", 2}, {" 4 ", 4}, {"+8", 8}, {"256", 256}};
    for (const auto& [text, value] : accepted) {
        std::ostringstream o, e;
        auto parsed = parse_arguments({"--folder", "f", "--jobs", text}, o, e);
        ASSERT_TRUE(parsed.options.has_value()) << "'" << text << "': " << e.str();
        EXPECT_EQ(parsed.options->jobs, value) << "'" << text << "'";
    }
    // These values use the "=" form, so "-1" surely reaches the number check and is not read as an
    // option. 0 and 257 lie just outside the range.
    for (const std::string text : {"0", "-1", "257", "dwa", "1.5", "99999999999999999999"}) {
        std::ostringstream o, e;
        auto parsed = parse_arguments({"--folder", "f", "--jobs=" + text}, o, e);
        EXPECT_FALSE(parsed.options.has_value()) << "'" << text << "'";
        EXPECT_EQ(parsed.exit_status, 2) << "'" << text << "'";
        // One message serves both a number out of range and text that is no number.
        EXPECT_NE(e.str().find("argument --jobs: oczekiwano liczby od 1 do 256, podano '" + text + "'"),
                  std::string::npos)
            << e.str();
    }
}

// --xml and --folder add up in the order given; any other option given twice keeps its last
// value; after "--" every argument is a value.
TEST(RepeatedOptions, FilesAndFoldersAddUpOtherOptionsKeepTheLastValue) {
    using Names = std::vector<std::string>;
    struct Case {
        std::vector<std::string> arguments;
        Names xml;
        Names folders;
        // Empty means the option was not given, which is different from a given value.
        std::optional<std::string> xsd;
        std::optional<std::string> json;
    };
    // Words after "--" go to the option that was open before it, so "--folder" can end up as an
    // XML file name. "--fol" shows that a shortened option name is accepted, and a lone "-" counts
    // as a value, not as an option.
    const Case cases[] = {
        {{"--xml", "zly.xml", "--xsd", "S", "--xml", "dobry.xml"}, {"zly.xml", "dobry.xml"}, {}, "S", {}},
        {{"--xml", "a.xml", "b.xml", "--xml", "c.xml", "--xml=d.xml"}, {"a.xml", "b.xml", "c.xml", "d.xml"}, {}, {}, {}},
        {{"--folder", "A", "--folder", "B", "--fol", "C"}, {}, {"A", "B", "C"}, {}, {}},
        {{"--folder", "B", "--xml", "a.xml", "--folder=A"}, {"a.xml"}, {"B", "A"}, {}, {}},
        {{"--xml", "a.xml", "--xml", "a.xml"}, {"a.xml", "a.xml"}, {}, {}, {}},  // the walk drops the repeat
        {{"--xml", "a.xml", "--xsd", "S1", "--json", "j1", "--xsd", "S2", "--json=-"}, {"a.xml"}, {}, "S2", "-"},
        {{"--xml", "--", "-plik.xml"}, {"-plik.xml"}, {}, {}, {}},
        {{"--xml", "a.xml", "--", "-b.xml", "--folder"}, {"a.xml", "-b.xml", "--folder"}, {}, {}, {}},
        {{"--xml", "x.xml", "--folder", "--", "-A"}, {"x.xml"}, {"-A"}, {}, {}},
        {{"--xml", "a.xml", "--json", "--", "-wynik.json"}, {"a.xml"}, {}, {}, "-wynik.json"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& argument : c.arguments) shown += argument + " ";
        // Adds the whole command line to any failure in this round of the loop.
        SCOPED_TRACE(shown);
        std::ostringstream out, err;
        auto parsed = parse_arguments(c.arguments, out, err);
        ASSERT_TRUE(parsed.options.has_value()) << err.str();
        EXPECT_EQ(parsed.options->xml, c.xml);
        EXPECT_EQ(parsed.options->folders, c.folders);
        EXPECT_EQ(parsed.options->xsd, c.xsd);
        EXPECT_EQ(parsed.options->json, c.json);
        EXPECT_EQ(err.str(), "");
    }

    struct Refused {
        std::vector<std::string> arguments;
        std::string problem;  // the end of the error line
    };
    // "--" does not reopen an earlier option: once --recursive has followed --xml, a later
    // "-b.xml" belongs to nothing. --out takes one value, so the second name is left over.
    // "-plik.xml", accepted after "--" above, is read as an option without it.
    const Refused refused[] = {
        {{"--xml", "--"}, "argument --xml: expected at least one argument"},
        {{"--xml", "a.xml", "--recursive", "--", "-b.xml"}, "unrecognized arguments: -b.xml"},
        {{"--out", "--", "r1.html", "r2.html"}, "unrecognized arguments: r2.html"},
        {{"--folder", "--", "-A", "--xml", "x.xml"}, "unrecognized arguments: --xml"},
        {{"--xml", "-plik.xml"}, "argument --xml: expected at least one argument"},
    };
    for (const Refused& c : refused) {
        std::ostringstream out, err;
        auto parsed = parse_arguments(c.arguments, out, err);
        EXPECT_FALSE(parsed.options.has_value()) << c.problem;
        EXPECT_EQ(parsed.exit_status, 2) << c.problem;
        EXPECT_TRUE(err.str().ends_with("veltrona: error: " + c.problem + "\n")) << err.str();
    }
}

}  // namespace
}  // namespace veltrona::validator
