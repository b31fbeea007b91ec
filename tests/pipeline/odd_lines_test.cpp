// The lines behind findings of files whose lines are odd: the whole document on one line,
// an 8-bit encoding, UTF-16 without a byte-order mark, NUL bytes, carriage returns alone as
// line ends. Each file goes through the real pipeline with the official schema; its report
// and JSON result are written as the program writes them.
#include "outputs/json_result.h"
#include "outputs/report.h"
#include "pipeline/pipeline.h"
#include "schema_setup/schema.h"
#include "support/files.h"
#include "support/hostile_inputs_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace veltrona::pipeline {
namespace {

// The schema is compiled on the first call and kept until the process ends, so the tests of this
// group share one compilation. The reference stays valid all that time, which checked() relies on
// when it passes the address on.
const platform::CompiledSchema& schema() {
    static const platform::CompiledSchema compiled = schema_setup::compile_schema(testing::official_schema());
    return compiled;
}

std::string with_mistakes() { return testing::example_text("przyklad_z_bledami.xml"); }

// The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
// again, and an empty `to` simply deletes. `from` must not be empty: an empty text is found at
// every position and the loop would not end.
std::string replaced_all(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The Polish letters of the samples in windows-1250.
std::string in_windows_1250(std::string text) {
    // Each key is two bytes of UTF-8 and each value one byte: "ł" goes from C5 82 to B3. No value
    // equals C3, C4 or C5, the lead bytes of the keys, so a replaced byte cannot start a new match
    // and the order of the letters does not matter.
    const std::map<std::string, char> letters = {{"ą", '\xB9'}, {"ć", '\xE6'}, {"ę", '\xEA'}, {"ł", '\xB3'},
                                                 {"ń", '\xF1'}, {"ó", '\xF3'}, {"ś", '\x9C'}, {"ź", '\x9F'},
                                                 {"ż", '\xBF'}};
    for (const auto& [letter, byte] : letters) text = replaced_all(text, letter, std::string(1, byte));
    // The declaration has to change together with the bytes, because the parser decodes the file
    // by the encoding named there.
    return replaced_all(text, "encoding=\"UTF-8\"", "encoding=\"windows-1250\"");
}

// UTF-16LE of text in ASCII and Polish letters, without a byte-order mark.
std::string in_utf16_without_mark(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        unsigned code = byte;
        std::size_t size = 1;
        if (byte >= 0xC0) {
            // Five bits come from the lead byte and six from the byte after it: "ł" is C5 82, so 5
            // << 6 | 2 gives 0x142. Longer UTF-8 sequences are not handled, which is why the input
            // is limited to ASCII and Polish letters.
            code = ((byte & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
            size = 2;
        }
        // The low byte goes first: 0x142 is written as 42 01. An ASCII character gets a zero as
        // its second byte, "<" becoming 3C 00, so the file is full of NUL bytes.
        out += static_cast<char>(code & 0xFF);
        out += static_cast<char>(code >> 8);
        i += size;
    }
    return out;
}

struct Outputs {
    std::string html;
    std::string json;
};

// Runs both writers on one result. The HTML goes to a file in `folder` and is read back from the
// path the writer returns under "html"; the JSON arrives in pieces that are joined in memory.
// `results` holds only a reference, so `result` must live through both calls.
Outputs outputs_of(const model::FileResult& result, const testing::TempFolder& folder) {
    Outputs outputs;
    const outputs::ResultRefs results = {std::cref(result)};
    outputs.html = testing::read_text(outputs::write_reports(results, folder.path() / "raport.html").at("html"));
    outputs::write_json_result(results, {.started = {}, .schema = testing::official_schema(), .schema_sha256 = ""},
                               [&](std::string_view piece) { outputs.json += piece; });
    return outputs;
}

// What the excerpts of a result show: how many findings have lines, how many different own
// lines they show, and in how many the finding's value stands in its own line.
std::string excerpts_seen(const model::FileResult& result) {
    long with_lines = 0, with_value = 0, value_shown = 0;
    // The set is keyed by the shown text, so findings that show the same piece count once, while
    // two different pieces cut from one long line count as two.
    std::set<std::string> own_lines;
    auto reader = result.iter_all_issues();
    while (auto issue = reader.next()) {
        const model::Excerpt* excerpt = result.excerpt_of(*issue);
        if (excerpt == nullptr) continue;
        ++with_lines;
        for (const auto& line : excerpt->lines) {
            // An excerpt may hold neighbouring lines as well; only the line that carries the
            // finding's own number is counted.
            if (line.number != issue->line) continue;
            own_lines.insert(line.piece.text);
            // Findings without a value are left out of both value counts, so the figures read as
            // "shown in M of the N that have one".
            if (!issue->field_value || issue->field_value->empty()) continue;
            ++with_value;
            value_shown += model::value_in_line(line.piece.text, *issue->field_value).has_value();
        }
    }
    return std::to_string(with_lines) + " findings with lines, " + std::to_string(own_lines.size()) +
           " different own lines, value shown in " + std::to_string(value_shown) + " of " +
           std::to_string(with_value) + " with a value";
}

std::string lines_of_findings(const model::FileResult& result) {
    std::set<long> lines;
    for (const auto& issue : result.issues)
        if (issue.line) lines.insert(*issue.line);
    std::string text;
    for (long line : lines) text += (text.empty() ? "" : ",") + std::to_string(line);
    return text.empty() ? "none" : text;
}

model::FileResult checked(const testing::TempFolder& folder, const std::string& content) {
    const auto path = folder.write("ksiegi.xml", content);
    return validate_file(path, testing::official_schema(), &schema());
}

TEST(OddLines, AFileOnOneLineShowsEachFindingAroundItsValue) {
    testing::TempFolder folder;
    const std::string one_line = replaced_all(with_mistakes(), "\n", "");
    const model::FileResult result = checked(folder, one_line);
    const std::string seen = std::string(model::status_text(result.status())) + "; lines of findings: " +
                             lines_of_findings(result) + "; " + excerpts_seen(result);
    // The text built in `seen` is compared word for word with the outcome documented under this
    // id. Rewording excerpts_seen() or lines_of_findings() therefore breaks the documented
    // outcomes of several tests here.
    EXPECT_EQ(testing::documented_outcome("EXCERPT-ONE-LINE"), seen) << "outcome: " << seen;
}

TEST(OddLines, AParserErrorOnALongLineOfPolishLettersShowsItsPlace) {
    // libxml2 counts the column in characters; 400 two-byte letters come before the error.
    testing::TempFolder folder;
    std::string one_line = replaced_all(with_mistakes(), "\n", "");
    // "ł" does not fit in one char, so 400 placeholders are made first and each is then replaced.
    // The result is 400 characters in 800 bytes, which sets a column counted in characters well
    // apart from one counted in bytes.
    one_line = testing::replace_once(one_line, "Drukarnia Wisła", "Drukarnia " + replaced_all(std::string(400, 'x'), "x", "ł"));
    one_line = testing::replace_once(one_line, "</tns:Ctrl>", "</tns:Ctrlx>");
    const model::FileResult result = checked(folder, one_line);
    long with_column = 0, showing_the_tag = 0;
    for (const auto& issue : result.issues) {
        if (!issue.column) continue;
        ++with_column;
        const model::Excerpt* excerpt = result.excerpt_of(issue);
        if (excerpt != nullptr && !excerpt->lines.empty() &&
            excerpt->lines.front().piece.text.find("</tns:Ctrlx>") != std::string::npos)
            ++showing_the_tag;
    }
    // Without this check the comparison below would also pass when no finding has a column, as 0
    // equals 0.
    EXPECT_GT(with_column, 0);
    EXPECT_EQ(showing_the_tag, with_column);
    const std::string seen = std::string(model::status_text(result.status())) + "; lines of findings: " +
                             lines_of_findings(result) + "; findings with a column: " + std::to_string(with_column) +
                             ", their lines show the broken end tag: " + std::to_string(showing_the_tag);
    EXPECT_EQ(testing::documented_outcome("EXCERPT-ONE-LINE-PARSER-ERROR"), seen) << "outcome: " << seen;
}

TEST(OddLines, CarriageReturnsAloneEndNoLine) {
    testing::TempFolder folder;
    // Each line feed becomes one carriage return, so the text keeps its length but contains no
    // line feed.
    const model::FileResult result = checked(folder, replaced_all(with_mistakes(), "\n", "\r"));
    const Outputs outputs = outputs_of(result, folder);
    // libxml2 counts lines at line feeds only: one line, as the excerpts read it.
    const long raw_returns = std::count(outputs.html.begin(), outputs.html.end(), '\r');
    const std::string seen = std::string(model::status_text(result.status())) + "; lines of findings: " +
                             lines_of_findings(result) + "; " + excerpts_seen(result) +
                             "; raw carriage returns in the report: " + std::to_string(raw_returns);
    EXPECT_EQ(raw_returns, 0);
    EXPECT_EQ(testing::documented_outcome("EXCERPT-CR-ONLY"), seen) << "outcome: " << seen;
}

TEST(OddLines, AWindows1250FileShowsItsLettersDecoded) {
    testing::TempFolder folder;
    const model::FileResult result = checked(folder, in_windows_1250(with_mistakes()));
    // The set keeps each word once and in sorted order, so the joined list does not depend on the
    // order in which the excerpts are visited.
    std::set<std::string> polish_words;
    long replacement_characters = 0;
    for (const auto& [place, excerpt] : result.excerpts) {
        for (const auto& line : excerpt.lines) {
            for (const char* word : {"Wisła", "Kraków", "małopolskie", "Zabłocie"})
                if (line.piece.text.find(word) != std::string::npos) polish_words.insert(word);
            // EF BF BD is U+FFFD in UTF-8, the character that decoders put in place of bytes they
            // cannot read. One in an excerpt would mean the line was read with the wrong encoding.
            for (std::size_t at = line.piece.text.find("\xEF\xBF\xBD"); at != std::string::npos;
                 at = line.piece.text.find("\xEF\xBF\xBD", at + 1))
                ++replacement_characters;
        }
    }
    std::string words;
    for (const auto& word : polish_words) words += (words.empty() ? "" : ", ") + word;
    const std::string seen = std::string(model::status_text(result.status())) + "; " + excerpts_seen(result) +
                             "; words with Polish letters in the lines: " + words +
                             "; U+FFFD in the lines: " + std::to_string(replacement_characters);
    EXPECT_EQ(replacement_characters, 0);
    // An excerpt list without these words would contain no replacement character either, so the
    // check above needs this one beside it.
    EXPECT_FALSE(polish_words.empty());
    EXPECT_EQ(testing::documented_outcome("EXCERPT-WINDOWS-1250"), seen) << "outcome: " << seen;
}

TEST(OddLines, NoRawNulReachesTheReportOrTheJson) {
    struct Case {
        std::string id;
        std::string content;
    };
    const std::string sample = with_mistakes();
    // The second case gives its length, 26, because a string built from a plain literal would end
    // at the NUL. The count is 16 for the tag, 4 for "Druk", 1 for the NUL and 5 for "arnia".
    const Case cases[] = {
        {"EXCERPT-UTF16-WITHOUT-MARK", in_utf16_without_mark(sample)},
        {"EXCERPT-NUL-BYTES", testing::replace_once(sample, "<etd:PelnaNazwa>Drukarnia",
                                                    std::string("<etd:PelnaNazwa>Druk\0arnia", 26))},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.id);
        testing::TempFolder folder;
        const model::FileResult result = checked(folder, test.content);
        const Outputs outputs = outputs_of(result, folder);
        // Counts over the whole std::string, including what follows a NUL; a C string function
        // would stop at the first one.
        const auto nuls = [](const std::string& text) { return std::count(text.begin(), text.end(), '\0'); };
        const auto shown = [](const std::string& text, const std::string& part) {
            return text.find(part) != std::string::npos ? "yes" : "no";
        };
        const std::string seen = std::string(model::status_text(result.status())) + "; lines of findings: " +
                                 lines_of_findings(result) + "; " + excerpts_seen(result) +
                                 "; raw NULs in the report: " + std::to_string(nuls(outputs.html)) +
                                 ", in the JSON: " + std::to_string(nuls(outputs.json)) +
                                 "; \\x00 in the report: " + shown(outputs.html, "\\x00") +
                                 "; \\u0000 in the JSON: " + shown(outputs.json, "\\u0000");
        EXPECT_EQ(nuls(outputs.html), 0);
        EXPECT_EQ(nuls(outputs.json), 0);
        EXPECT_EQ(testing::documented_outcome(test.id), seen) << "outcome: " << seen;
    }
}

}  // namespace
}  // namespace veltrona::pipeline
