// The reading of an XML file a few blocks ahead of its parser, on a thread of its own: the
// blocks, the hash, the screen's refusals, the positions and the stop come out as they
// would from a reading on the parser's thread alone.
#include "platform/read_ahead.h"
#include "platform/sha256_stream.h"
#include "platform/xml_input.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace veltrona::platform {
namespace {

using testing::TempFolder;

// Twice `rows` elements of 40 bytes; between them, when `hostile`, a start tag with too many
// attributes.
std::string document(int rows, bool hostile) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<lista>\n";
    for (int i = 0; i < 2 * rows; ++i) {
        // Numbers from 100000 keep six digits, so the rows are equally long; 16000 as rows gives
        // 32000 elements and over a megabyte of text.
        text += "  <wiersz nr=\"" + std::to_string(100000 + i) + "\">tekst</wiersz>\n";
        // The long tag comes once, halfway: with rows at 16000 it follows element 15999, counted
        // from 0, and as many elements again come after it, which lets a test see that the reading
        // stopped early.
        if (!hostile || i + 1 != rows) continue;
        text += "  <wiersz";
        // Counting from 0 up to and including the limit gives one '=' more than is allowed.
        for (long a = 0; a <= MAX_EQUALS_BETWEEN_TAGS; ++a) text += " a" + std::to_string(a) + "=\"1\"";
        text += "/>\n";
    }
    return text + "</lista>\n";
}

struct Parsed {
    // False after a refusal or a stop as well as for malformed text, so the tests look at refusal
    // or at the file's stopped too.
    bool parsed = false;
    std::optional<XmlError> refusal;
};

Parsed parse(XmlInputFile& input) {
    ensure_local_only_loading();
    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(xmlNewParserCtxt(), xmlFreeParserCtxt);
    Parsed result;
    result.parsed = input.parse(context.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING) != nullptr;
    // Asked for only after the parse, since the blocks are screened as they are read.
    result.refusal = input.refusal({});
    return result;
}

TEST(XmlReadAhead, BlocksComeInOrderWithTheHashAndTheScreenOfWhatWasRead) {
    TempFolder folder;
    for (const bool hostile : {false, true}) {
        SCOPED_TRACE(hostile ? "refused" : "clean");
        const std::string text = document(16000, hostile);
        InputFile file(folder.write("lista.xml", text));
        std::error_code error;
        file.rewind(error);
        ASSERT_FALSE(error);
        std::string read;
        std::optional<XmlError> refusal;
        {
            // The inner scope ends the read-ahead before the file is asked for its hash below.
            ReadAhead ahead(file, XmlScreen{});
            for (;;) {
                // next gives a reference, so the bytes are appended to read before release gives
                // the block back.
                const ReadAhead::Block& block = ahead.next();
                ASSERT_FALSE(block.error);
                ASSERT_FALSE(block.failure);
                read.append(block.bytes.data(), block.size);
                EXPECT_EQ(block.end_position, read.size());
                if (block.last()) {
                    // The screen's state after the last block stands for the whole reading, so
                    // finishing a copy of it gives the verdict.
                    XmlScreen screen = block.screen_after;
                    refusal = screen.finish();
                    EXPECT_EQ(block.refused, hostile);
                    break;
                }
                ahead.release();
            }
        }
        const auto whole = screen_xml(text);
        ASSERT_EQ(refusal.has_value(), whole.has_value());
        if (hostile) {
            // The refused block is the last one, so what was read is an exact beginning of the
            // text and not all of it.
            EXPECT_LT(read.size(), text.size()) << "the reading went on after the refusal";
            EXPECT_EQ(text.compare(0, read.size(), read), 0);
            EXPECT_EQ(refusal->message, whole->message);
            EXPECT_EQ(refusal->line, whole->line);
        } else {
            EXPECT_EQ(read, text);
            EXPECT_EQ(file.sha256(), sha256_hex(text));
        }
    }
}

TEST(XmlReadAhead, LeftAfterOneBlockItsThreadEndsAndTheFileReadsAgainWhole) {
    TempFolder folder;
    const std::string text = document(20000, false);
    InputFile file(folder.write("lista.xml", text));
    std::error_code error;
    file.rewind(error);
    {
        ReadAhead ahead(file, XmlScreen{});
        // The file is longer than one block, so the first comes full. No release follows, and the
        // destructor has to end a thread with work left.
        EXPECT_EQ(ahead.next().size, ReadAhead::BLOCK_BYTES);
    }  // the thread waits on a full queue here and must still end
    EXPECT_EQ(file.sha256(), sha256_hex(text)) << "a reading left early gave its part as the hash";
}

TEST(XmlReadAhead, ThroughTheParserRefusalPositionsAndStopAreThoseOfOneThread) {
    TempFolder folder;
    const std::string clean = document(16000, false);
    const std::string hostile = document(16000, true);
    // In a smaller file the sections below would not exercise the read-ahead at all.
    ASSERT_GE(clean.size(), XmlInputFile::READ_AHEAD_FROM_BYTES) << "the files must be read ahead";
    const auto caller = std::this_thread::get_id();

    {
        SCOPED_TRACE("positions");
        InputFile file(folder.write("czysty.xml", clean));
        std::vector<std::uint64_t> positions;
        bool on_caller = true;
        // The plain vector and flag need no lock only while reads are noted on the caller's
        // thread, which on_caller checks.
        file.note_reads([&](std::uint64_t position) {
            positions.push_back(position);
            on_caller = on_caller && std::this_thread::get_id() == caller;
        });
        XmlInputFile input(file);
        const Parsed parsed = parse(input);
        EXPECT_TRUE(parsed.parsed);
        EXPECT_FALSE(parsed.refusal);
        EXPECT_TRUE(on_caller);
        ASSERT_GT(positions.size(), 10u);
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
        EXPECT_EQ(positions.back(), clean.size());
        EXPECT_EQ(file.sha256(), sha256_hex(clean));
    }
    {
        SCOPED_TRACE("refusal");
        InputFile file(folder.write("wrogi.xml", hostile));
        std::uint64_t furthest = 0;
        file.note_reads([&](std::uint64_t position) { furthest = position; });
        XmlInputFile input(file);
        const Parsed parsed = parse(input);
        const auto whole = screen_xml(hostile);
        ASSERT_TRUE(whole);
        EXPECT_FALSE(parsed.parsed);
        ASSERT_TRUE(parsed.refusal);
        EXPECT_EQ(parsed.refusal->message, whole->message);
        EXPECT_EQ(parsed.refusal->line, whole->line);
        EXPECT_EQ(parsed.refusal->column, whole->column);
        // The refused piece is the one holding the tag: the parser took nothing after it.
        EXPECT_LE(furthest, hostile.size());
        // Ordinary rows have nr as their first attribute, so the search finds the long tag, some
        // 592000 bytes in. The parser must get past its start, but by less than three blocks.
        EXPECT_GT(furthest, hostile.find("<wiersz a0"));
        EXPECT_LT(furthest, hostile.find("<wiersz a0") + 3 * ReadAhead::BLOCK_BYTES);
    }
    {
        SCOPED_TRACE("stop");
        InputFile file(folder.write("zatrzymany.xml", clean));
        std::stop_source stop;
        std::uint64_t furthest = 0;
        file.note_reads([&](std::uint64_t position) {
            furthest = position;
            // Asked for at the first read noted, in the middle of the parse; the parser must then
            // stay under a tenth of the file, about 118000 bytes.
            stop.request_stop();
        });
        file.stop_reading_on(stop.get_token());
        XmlInputFile input(file);
        const Parsed parsed = parse(input);
        // The text is well formed, so the missing document comes from the stop, and stopped tells
        // that apart from a parse error.
        EXPECT_FALSE(parsed.parsed);
        EXPECT_TRUE(file.stopped());
        EXPECT_GT(furthest, 0u);
        EXPECT_LT(furthest, clean.size() / 10) << "the parser took blocks after the stop";
    }
}

}  // namespace
}  // namespace veltrona::platform
