// Documents far beyond what a JPK file looks like: nesting, text, attributes and names of
// extreme size. Each must end as findings in its result, never a crash or a hang, with and
// without a compiled schema; docs/hostile_inputs.md states what each case gives.
#include "pipeline/pipeline.h"
#include "platform/text.h"
#include "schema_setup/schema.h"
#include "support/files.h"
#include "support/hostile_inputs_table.h"
#include "support/process.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <chrono>
#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <stdexcept>

namespace veltrona::core {
namespace {

using Clock = std::chrono::steady_clock;

std::string repeated(const std::string& piece, long count) {
    std::string text;
    text.reserve(piece.size() * static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) text += piece;
    return text;
}

std::string attributes(long count) {
    std::string text;
    for (long i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=\"\"";
    return text;
}

std::string inside_root(const std::string& content) {
    return testing::replace_once(testing::valid_sample(), "</tns:JPK>", content + "</tns:JPK>");
}

// 1,200,000 one-letter CDATA sections between letters of text, in one account name.
std::string cdata_pieces() { return repeated("a<![CDATA[b]]>", 1'200'000); }

std::string nested(long depth) { return repeated("<a>", depth) + "x" + repeated("</a>", depth); }

// UTF-16LE with a byte-order mark, from UTF-8 text.
std::string utf16_little(const std::string& utf8) {
    std::string out = "\xFF\xFE";
    auto unit = [&](unsigned value) {
        out += static_cast<char>(value & 0xFF);
        out += static_cast<char>(value >> 8);
    };
    for (std::size_t i = 0; i < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[i]);
        unsigned code = c;
        std::size_t length = 1;
        if (c >= 0xF0) code = c & 0x07, length = 4;
        else if (c >= 0xE0) code = c & 0x0F, length = 3;
        else if (c >= 0xC0) code = c & 0x1F, length = 2;
        for (std::size_t k = 1; k < length; ++k) code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        if (code >= 0x10000) {
            unit(0xD800 + ((code - 0x10000) >> 10));
            unit(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            unit(code);
        }
    }
    return out;
}

// The UTF-8 text in windows-1250, as a program on a Polish Windows writes it.
std::string windows_1250(const std::string& utf8) {
    iconv_t converter = iconv_open("WINDOWS-1250", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv: no windows-1250");
    std::string out(utf8.size(), '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t in_left = utf8.size();
    char* at = out.data();
    std::size_t out_left = out.size();
    const std::size_t converted = iconv(converter, &in, &in_left, &at, &out_left);
    iconv_close(converter);
    if (converted == static_cast<std::size_t>(-1)) throw std::runtime_error("iconv: text not convertible");
    out.resize(out.size() - out_left);
    return out;
}

// The UTF-16LE form of `word`, without a byte-order mark (ASCII only).
std::string utf16_ascii(const std::string& word) {
    std::string out;
    for (char c : word) out += std::string{c, '\0'};
    return out;
}

struct Case {
    std::string id;
    std::function<std::string()> document;
    // The code of the finding that must end the file in both runs: beyond what the parser
    // accepts, or refused. Empty for documents just within the limits, parsed and checked
    // as usual.
    std::string ends_with = "NIEPOPRAWNY_XML";
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"XML-DEPTH-100000", [] { return inside_root(nested(100'000)); }},
        {"XML-DEPTH-250", [] { return inside_root(nested(250)); }, ""},
        {"XML-TEXT-20MB-NAME",
         [] {
             return testing::replace_once(testing::valid_sample(), "Obce środki trwałe w leasingu operacyjnym",
                                          std::string(20'000'000, 'x'));
         }},
        {"XML-TEXT-20MB-AMOUNT",
         [] { return testing::replace_once(testing::valid_sample(), "50000.00", std::string(20'000'000, '7')); }},
        {"XML-TEXT-9MB-NAME",
         [] {
             return testing::replace_once(testing::valid_sample(), "Obce środki trwałe w leasingu operacyjnym",
                                          std::string(9'000'000, 'x'));
         }, ""},
        {"XML-TEXT-9MB-AMOUNT",
         [] { return testing::replace_once(testing::valid_sample(), "50000.00", std::string(9'000'000, '7')); }, ""},
        {"XML-ATTRIBUTES-1000000",
         [] { return testing::replace_once(testing::valid_sample(), "<tns:Naglowek>", "<tns:Naglowek" + attributes(1'000'000) + ">"); }},
        {"XML-ATTRIBUTES-2000",
         [] { return testing::replace_once(testing::valid_sample(), "<tns:Naglowek>", "<tns:Naglowek" + attributes(2000) + ">"); }, ""},
        {"XML-ATTRIBUTES-1000000-UTF16",
         [] {
             std::string text = testing::replace_once(testing::valid_sample(), "encoding=\"UTF-8\"", "encoding=\"UTF-16\"");
             return utf16_little(testing::replace_once(text, "<tns:Naglowek>", "<tns:Naglowek" + attributes(1'000'000) + ">"));
         }},
        {"XML-ENCODING-UTF7",
         [] { return testing::replace_once(testing::valid_sample(), "encoding=\"UTF-8\"", "encoding=\"UTF-7\""); }},
        {"XML-ELEMENT-NAME-100000", [] { return inside_root("<" + std::string(100'000, 'n') + "/>"); }},
        {"XML-ELEMENT-NAME-49000", [] { return inside_root("<" + std::string(49'000, 'n') + "/>"); }, ""},
        {"XML-CDATA-1200000", [] { return testing::replace_once(testing::valid_sample(), "Obce środki trwałe w leasingu operacyjnym", cdata_pieces()); }, ""},
        {"XML-ATTRIBUTE-NAME-100000",
         [] {
             return testing::replace_once(testing::valid_sample(), "<tns:Naglowek>",
                                          "<tns:Naglowek " + std::string(100'000, 'n') + "=\"1\">");
         }},
        // 0x98 is the one byte that windows-1250 leaves undefined.
        {"XML-ENCODING-UNDEFINED-BYTE",
         [] {
             std::string text = testing::replace_once(testing::valid_sample(), "encoding=\"UTF-8\"", "encoding=\"windows-1250\"");
             return testing::replace_once(windows_1250(text), "Obce ", "Obce \x98");
         }},
        {"XML-UTF16-LONE-SURROGATE",
         [] {
             std::string text = testing::replace_once(testing::valid_sample(), "encoding=\"UTF-8\"", "encoding=\"UTF-16\"");
             return testing::replace_once(utf16_little(text), utf16_ascii("Obce"), std::string("\x00\xD8", 2) + utf16_ascii("Obce"));
         }},
        {"XML-ENTITY-LOOP",
         [] {
             std::string text = testing::replace_once(testing::valid_sample(), "?>", "?>\n<!DOCTYPE tns:JPK [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]>");
             return testing::replace_once(text, "Obce środki trwałe", "&a;");
         }, "NIEDOZWOLONE_DTD"},
    };
    return all;
}

// Status, then each finding code with its count in order of first appearance, then the
// first finding that is not the notice about the missing XSD check (its start).
std::string outcome(const model::FileResult& result) {
    std::vector<std::pair<std::string, long>> codes;
    std::string first;
    auto issues = result.iter_all_issues();
    while (auto issue = issues.next()) {
        auto known = std::find_if(codes.begin(), codes.end(), [&](const auto& entry) { return entry.first == issue->code; });
        if (known == codes.end()) codes.emplace_back(issue->code, 1);
        else ++known->second;
        if (first.empty() && issue->code != "BEZ_XSD") {
            first = issue->code + " " + std::string(platform::first_code_points(issue->message, 90));
            if (issue->line) first += " (wiersz " + std::to_string(*issue->line) + ")";
        }
    }
    std::string text = model::status_text(result.status()) + "; ";
    for (std::size_t i = 0; i < codes.size(); ++i)
        text += (i ? ", " : "") + codes[i].first + " ×" + std::to_string(codes[i].second);
    return text + "; first: " + (first.empty() ? "-" : first);
}

TEST(HostileDocuments, EndAsFindingsWithAndWithoutSchema) {
    testing::TempFolder folder;
    const auto schema_path = testing::official_schema();
    const auto schema = schema_setup::compile_schema(schema_path);
    for (const Case& c : cases()) {
        const auto path = folder.write(c.id + ".xml", c.document());
        std::string observed;
        for (bool with_schema : {false, true}) {
            auto started = Clock::now();
            model::FileResult result = with_schema ? pipeline::validate_file(path, schema_path, &schema) : pipeline::validate_file(path, std::nullopt);
            auto seconds = std::chrono::duration<double>(Clock::now() - started).count();
            std::cout << "[ " << c.id << (with_schema ? " with XSD" : " without XSD") << " ] " << seconds << " s, "
                      << result.issues_total() << " findings" << std::endl;
            if (!c.ends_with.empty()) {
                EXPECT_EQ(result.status(), model::Status::error) << c.id;
                EXPECT_FALSE(result.xml_valid) << c.id;
                EXPECT_EQ(result.issues.back().code, c.ends_with) << c.id;
            }
            observed += std::string(with_schema ? " With XSD: " : "Without XSD: ") + outcome(result) + ".";
        }
        EXPECT_EQ(testing::documented_outcome(c.id), observed) << "outcome of `" << c.id << "`: " << observed;
        std::filesystem::remove(path);
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// CDATA sections are text: a million of them in one field make one text, not a million
// nodes and validator calls. The real program's peak memory shows it (a node each took
// about 400 MiB for this 16.8 MB document).
TEST(HostileDocuments, ManyCdataSectionsTakeTheMemoryOfTheirText) {
    testing::TempFolder folder;
    const auto path = folder.write("cdata.xml", testing::replace_once(testing::valid_sample(),
                                                                      "Obce środki trwałe w leasingu operacyjnym",
                                                                      cdata_pieces()));
    // Measured by GNU time, whose child starts small: a child forked from this test process
    // would count the test process's own memory as its peak.
    const auto peak_file = folder.path() / "peak.txt";
    auto outcome = testing::run_process(
        "/usr/bin/time", {"-q", "-f", "%M", "-o", peak_file.string(), VELTRONA_BINARY, "--xsd",
                          testing::official_schema().string(), "--xml", path.string(), "--out",
                          (folder.path() / "r.html").string()},
        folder.path().string(), {{"LOCALAPPDATA", folder.path().string()}});
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    const long peak_kib = std::stol(testing::read_text(peak_file));
    EXPECT_LT(peak_kib, 120 * 1024) << "peak " << peak_kib << " KiB";
}
#endif

}  // namespace
}  // namespace veltrona::core
