/*
 * Checks the screen that refuses an XML document for an encoding it does not handle or for more
 * '=' than the limit between two '<'. A table of documents with the expected message and position
 * goes through screen_xml whole and through XmlScreen in pieces, and the outcome must be the same.
 * Generated documents are then held against a plain byte-by-byte count that serves as the
 * reference. The last test goes through the parsing functions and expects a refusal in place of a
 * document.
 */
#include "platform/xml_screen.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace veltrona::platform {
namespace {

// Each attribute brings exactly one '=', and its number keeps the names distinct: a repeated name
// would make the document malformed, and kMost could then not be parsed in the last test.
std::string attributes(long count) {
    std::string text;
    for (long i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=\"x\"";
    return text;
}

// UTF-16 of ASCII text, little or big endian, with or without a byte-order mark.
std::string utf16(const std::string& ascii, bool little, bool mark) {
    std::string out = mark ? (little ? std::string("\xFF\xFE") : std::string("\xFE\xFF")) : std::string();
    for (char c : ascii) {
        // The zero byte that fills each unit is right for ASCII only: '<' becomes 3C 00 in little
        // endian and 00 3C in big endian.
        out += little ? c : '\0';
        out += little ? '\0' : c;
    }
    return out;
}

std::string declared(const std::string& encoding, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n" + body;
}

// The long tag starts after two spaces on the second line, hence the expected position 2, 3. It
// exceeds the limit by one '=', while kMost meets it exactly.
const std::string kMany = "<JPK>\n  <a" + attributes(MAX_EQUALS_BETWEEN_TAGS + 1) + "/>\n</JPK>";
const std::string kMost = "<JPK>\n  <a" + attributes(MAX_EQUALS_BETWEEN_TAGS) + "/>\n</JPK>";

struct Case {
    std::string label;
    std::string document;
    std::string refusal;  // the start of the message; empty when the document may be parsed
    // Counted from 1 and compared only for a refusal, so accepted cases leave them at 0.
    long line = 0, column = 0;
};

std::vector<Case> cases() {
    const std::string too_many = "Znacznik rozpoczety w tym miejscu ma ponad 2000 atrybutow";
    // Refusals over an encoding or the declaration are placed at 1, 1, while one over '=' points
    // at the last '<' before the excess. The message repeats the encoding's name as the document
    // spells it, as utf-32 shows. The UCS-4 bytes need their explicit length, or the string would
    // end at the first zero.
    return {
        {"the valid sample", testing::valid_sample(), ""},
        {"as many attributes as allowed", kMost, ""},
        {"one attribute more", kMany, too_many, 2, 3},
        {"'=' signs in text count as well", "<JPK>" + std::string(MAX_EQUALS_BETWEEN_TAGS + 1, '=') + "</JPK>",
         too_many, 1, 1},
        {"a '<' between them starts the count again",
         "<JPK>" + std::string(MAX_EQUALS_BETWEEN_TAGS, '=') + "<a/>" + std::string(MAX_EQUALS_BETWEEN_TAGS, '=') + "</JPK>",
         ""},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + kMany, too_many, 2, 3},
        {"ISO-8859-2 keeps ASCII bytes", declared("ISO-8859-2", kMany), too_many, 3, 3},
        {"windows-1250 keeps ASCII bytes", declared("windows-1250", kMost), ""},
        {"UTF-16LE with a mark", utf16(declared("UTF-16", kMany), true, true), too_many, 3, 3},
        {"UTF-16BE with a mark", utf16(declared("UTF-16", kMany), false, true), too_many, 3, 3},
        {"UTF-16LE without a mark", utf16(declared("UTF-16", kMany), true, false), too_many, 3, 3},
        {"UTF-16 within the limit", utf16(declared("UTF-16", kMost), true, true), ""},
        {"UTF-7 declared", declared("UTF-7", "<JPK/>"), "Kodowanie znakow UTF-7 nie jest obslugiwane", 1, 1},
        {"UTF-32 declared", declared("utf-32", "<JPK/>"), "Kodowanie znakow utf-32 nie jest obslugiwane", 1, 1},
        {"ISO-8859-2 declared in a UTF-16 document", utf16(declared("ISO-8859-2", "<JPK/>"), true, true),
         "Kodowanie znakow ISO-8859-2 nie jest obslugiwane", 1, 1},
        {"an encoding libxml2 does not know is left to libxml2", declared("X-NIEZNANE", kMost), ""},
        {"UCS-4", std::string("\0\0\0<\0\0\0?", 8), "Kodowanie znakow UCS-4 nie jest obslugiwane", 1, 1},
        {"EBCDIC", "\x4C\x6F\xA7\x94\x93\x40", "Kodowanie znakow EBCDIC nie jest obslugiwane", 1, 1},
        {"a processing instruction is no declaration", "<?xml-stylesheet encoding=\"UTF-7\"?><JPK/>", ""},
        {"a declaration without its end", "<?xml version=\"1.0\"" + std::string(MAX_XML_DECLARATION_BYTES, ' '),
         "Deklaracja XML jest dluzsza niz 65536 bajtow", 1, 1},
        {"a short document", "<a/>", ""},
        {"an empty document", "", ""},
    };
}

void expect_outcome(const Case& c, const std::optional<XmlError>& refusal, const std::string& how) {
    if (c.refusal.empty()) {
        EXPECT_FALSE(refusal.has_value()) << c.label << how << ": " << (refusal ? refusal->message : "");
        return;
    }
    // A fatal failure leaves only this helper, before the empty optional is read; the caller goes
    // on with its next pieces.
    ASSERT_TRUE(refusal.has_value()) << c.label << how;
    EXPECT_TRUE(refusal->message.starts_with(c.refusal)) << c.label << how << ": " << refusal->message;
    EXPECT_TRUE(refusal->message.ends_with("; ze wzgledow bezpieczenstwa analiza pliku zostala wstrzymana."))
        << refusal->message;
    EXPECT_EQ(refusal->line, c.line) << c.label << how;
    EXPECT_EQ(refusal->column, c.column) << c.label << how;
}

TEST(XmlScreen, RefusesWhatItCannotVouchForWhateverThePieces) {
    for (const Case& c : cases()) {
        expect_outcome(c, screen_xml(c.document), "");
        // Pieces of 1 and 3 bytes cut through UTF-16 units, byte-order marks and the declaration,
        // so the screen must carry its state from one feed to the next. The empty document gets no
        // feed at all, just finish.
        for (std::size_t piece : {1, 3, 4096}) {
            XmlScreen screen;
            for (std::size_t at = 0; at < c.document.size(); at += piece)
                screen.feed(std::string_view(c.document).substr(at, piece));
            // Feeding goes on after a refusal: in kMany the '<' of the closing tag still follows
            // the excess and must not move the position already found.
            expect_outcome(c, screen.finish(), " in pieces of " + std::to_string(piece));
        }
    }
}

// The screen's count taken byte by byte, as a document in UTF-8 is read: the line and column
// (in characters) of the '<' before the first '=' beyond the limit, or nothing.
std::optional<std::pair<long, long>> refusal_byte_by_byte(std::string_view document) {
    long line = 1, column = 0, tag_line = 1, tag_column = 0, equals = 0;
    for (const char c : document) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n') {
            ++line;
            column = 0;
            continue;
        }
        // Bytes of the form 10xxxxxx continue a character and take no column: C5 82 moves it by
        // one, and so does E2 82 AC.
        if ((byte & 0xC0) != 0x80) ++column;
        if (byte == '<') {
            equals = 0;
            tag_line = line;
            tag_column = column;
        } else if (byte == '=' && ++equals > MAX_EQUALS_BETWEEN_TAGS) {
            return std::pair{tag_line, tag_column};
        }
    }
    return std::nullopt;
}

// Documents of '<', '=', line ends, ASCII and two- and three-byte letters, about half of them
// with a run of close to the limit of '=' between two '<'.
std::string generated_document(std::mt19937& random) {
    // The order matters: the run below draws its filler from indexes 2 to 6, which hold neither
    // '<' nor '='.
    const std::vector<std::string> pieces = {"<", "=", "\n", "a", " ", "\xC5\x82", "\xE2\x82\xAC", "==", "<b c=\"d\">"};
    // Gives 0 to n - 1, so n must not be 0; run_at asks for length + 1 because length itself may
    // be 0.
    auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    std::string document = "<a>";
    const std::size_t length = below(6000);
    const bool near_the_limit = below(2) == 0;
    const std::size_t run_at = below(length + 1);
    while (document.size() < length) {
        // Once run_at is reached, each turn adds a run of between three below and three above the
        // limit. One random piece follows it, and unless that piece has a '<' the next run adds to
        // the same count.
        if (near_the_limit && document.size() >= run_at) {
            // The run's '=' with other bytes between them, but no '<'.
            const std::size_t equals = MAX_EQUALS_BETWEEN_TAGS - 3 + below(7);
            for (std::size_t i = 0; i < equals; ++i) {
                document += '=';
                if (below(8) == 0) document += pieces[2 + below(5)];
            }
            document += pieces[below(pieces.size())];
            continue;
        }
        document += pieces[below(pieces.size())];
    }
    return document;
}

TEST(XmlScreen, RefusesAtTheSameTagAsAByteByByteCount) {
    // The fixed seed repeats the same documents with the same standard library. The random piece
    // sizes come from this generator too, so a change there changes the documents that follow.
    std::mt19937 random(20270105);
    int refused = 0;
    for (int n = 0; n < 3000; ++n) {
        const std::string document = generated_document(random);
        const auto expected = refusal_byte_by_byte(document);
        refused += expected.has_value();
        // Whole, in pieces of one size, and in pieces of random sizes (0).
        for (const std::size_t piece : {document.size() + 1, 1 + static_cast<std::size_t>(n % 130), std::size_t{0}}) {
            XmlScreen screen;
            for (std::size_t at = 0, size = 0; at < document.size(); at += size) {
                size = piece != 0 ? piece : std::uniform_int_distribution<std::size_t>(1, 300)(random);
                screen.feed(std::string_view(document).substr(at, size));
            }
            const auto refusal = screen.finish();
            ASSERT_EQ(refusal.has_value(), expected.has_value()) << "document " << n << ", pieces " << piece;
            if (!expected) continue;
            EXPECT_TRUE(refusal->message.starts_with("Znacznik rozpoczety w tym miejscu")) << refusal->message;
            ASSERT_EQ(std::pair(refusal->line, refusal->column), *expected) << "document " << n << ", pieces " << piece;
        }
    }
    // Both outcomes are well represented.
    EXPECT_GT(refused, 600);
    EXPECT_LT(refused, 2400);
}

TEST(XmlScreen, ARefusedDocumentNeverReachesTheParser) {
    testing::TempFolder folder;
    const auto path = folder.write("atrybuty.xml", kMany);
    for (const XmlParseOutcome& outcome : {parse_xml_file(path), parse_xml_memory(kMany)}) {
        EXPECT_EQ(outcome.document, nullptr);
        // The refusal is the only log entry, from a file and from memory alike.
        ASSERT_EQ(outcome.errors.size(), 1u);
        EXPECT_TRUE(outcome.errors[0].message.starts_with("Znacznik rozpoczety w tym miejscu")) << outcome.errors[0].message;
        EXPECT_EQ(outcome.errors[0].line, 2);
        EXPECT_EQ(outcome.errors[0].type_name, "ERR_USER_STOP");
    }
    // Just within the limit the document is parsed as usual.
    EXPECT_NE(parse_xml_memory(kMost).document, nullptr);
    EXPECT_NE(parse_xml_memory(utf16(declared("UTF-16", kMost), true, true)).document, nullptr);
}

}  // namespace
}  // namespace veltrona::platform
