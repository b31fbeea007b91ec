/*
 * Builds a table from byte to UTF-8 text for a document whose XML declaration names an 8-bit
 * encoding, by having libxml2 convert each byte above ASCII alone, and then decodes lines through
 * it. When the declaration is absent, the encoding unknown or too few bytes convert, of_document()
 * returns the default object, and text() reads the bytes as UTF-8 instead.
 */
#include "platform/line_decoding.h"

#include "platform/text.h"
#include "platform/xml_screen.h"

#include <libxml/encoding.h>
#include <libxml/tree.h>

#include <memory>
#include <optional>

namespace veltrona::platform {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Of the 128 bytes above ASCII, an 8-bit encoding decodes most on their own (windows-874,
// the one with the most gaps, 97); an encoding of several bytes a character decodes few.
constexpr int kFewestSingleBytes = 96;

struct HandlerClose {
    void operator()(xmlCharEncodingHandler* handler) const noexcept { xmlCharEncCloseFunc(handler); }
};
struct BufferFree {
    void operator()(xmlBuffer* buffer) const noexcept { xmlBufferFree(buffer); }
};

// One byte decoded on its own, or nothing when it is no character by itself.
std::optional<std::string> decoded_byte(xmlCharEncodingHandler* handler, unsigned char byte) {
    std::unique_ptr<xmlBuffer, BufferFree> in(xmlBufferCreate());
    std::unique_ptr<xmlBuffer, BufferFree> out(xmlBufferCreate());
    if (!in || !out) return std::nullopt;
    const auto input = static_cast<xmlChar>(byte);
    xmlBufferAdd(in.get(), &input, 1);
    if (xmlCharEncInFunc(handler, out.get(), in.get()) <= 0) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(xmlBufferContent(out.get())),
                     static_cast<std::size_t>(xmlBufferLength(out.get())));
    // Exactly one whole UTF-8 character counts; a converter that passes a byte such as 0x80
    // through unchanged gives no valid text and fails here.
    if (text.empty() || utf8_char_size(text) != text.size()) return std::nullopt;
    return text;
}

// The encoding named in the XML declaration at the start of `head`, past a UTF-8 byte-order mark.
std::optional<std::string> encoding_of(std::string_view head) {
    if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
    // The blank required after "<?xml" keeps "<?xml-stylesheet" from passing for a declaration.
    if (!head.starts_with("<?xml") || head.size() < 6 || (head[5] != ' ' && head[5] != '\t' && head[5] != '\r' &&
                                                          head[5] != '\n'))
        return std::nullopt;
    const std::size_t end = head.find("?>");
    if (end == std::string_view::npos) return std::nullopt;
    return declared_encoding(head.substr(0, end));
}

}  // namespace

LineDecoding LineDecoding::of_document(std::string_view head) {
    LineDecoding decoding;
    const std::optional<std::string> name = encoding_of(head);
    if (!name) return decoding;
    std::unique_ptr<xmlCharEncodingHandler, HandlerClose> handler(xmlFindCharEncodingHandler(name->c_str()));
    if (!handler) return decoding;
    // Filled apart from `decoding`, so that a table given up below leaves the UTF-8 default to
    // return.
    LineDecoding table;
    int decoded = 0;
    for (int byte = 0; byte < 256; ++byte) {
        // ASCII bytes stand for themselves without asking libxml2 and do not count towards the
        // threshold.
        if (byte < 0x80) {
            table.characters_[byte] = std::string(1, static_cast<char>(byte));
            continue;
        }
        if (auto text = decoded_byte(handler.get(), static_cast<unsigned char>(byte))) {
            table.characters_[byte] = std::move(*text);
            ++decoded;
        } else {
            table.characters_[byte] = std::string(kReplacement);
        }
    }
    if (decoded < kFewestSingleBytes) return decoding;
    table.single_byte_ = true;
    return table;
}

std::string LineDecoding::text(std::string_view bytes) const {
    std::string text;
    text.reserve(bytes.size());
    if (single_byte_) {
        // The cast matters where char is signed: 0xB9 would otherwise become a negative index.
        for (const char byte : bytes) text += characters_[static_cast<unsigned char>(byte)];
        return text;
    }
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t size = utf8_char_size(bytes.substr(i));
        // One bad byte gives one U+FFFD and a step of one, so the loop still advances and resumes
        // at the next byte: 41 FF 42 becomes "A", U+FFFD, "B".
        if (size == 0) {
            text += kReplacement;
            ++i;
        } else {
            text.append(bytes.substr(i, size));
            i += size;
        }
    }
    return text;
}

}  // namespace veltrona::platform
