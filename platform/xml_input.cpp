#include "platform/xml_input.h"

#include "platform/errors.h"
#include "platform/text.h"
#include "platform/utf8_path.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace veltrona::platform {
namespace {

XmlError input_error(std::string message) {
    XmlError error;
    error.message = std::move(message);
    error.code = XML_IO_UNKNOWN;
    error.type_name = std::string(xml_error_type_name(error.code));
    error.level = XML_ERR_FATAL;
    error.domain = XML_FROM_IO;
    return error;
}

std::string undecodable_text(const std::string& bytes, const std::string& encoding) {
    std::string text = bytes.empty() ? "Plik zawiera bajty" : "Bajty " + bytes;
    text += encoding.empty() ? " nie tworzą znaku w kodowaniu zadeklarowanym w pliku"
                             : " nie tworzą znaku w kodowaniu " + encoding + " zadeklarowanym w pliku";
    return text + "; plik jest uszkodzony albo zapisany w innym kodowaniu.";
}

}  // namespace

std::string not_a_regular_file_text(const std::filesystem::path& path) {
    return quoted(utf8_of(path)) + " nie jest zwykłym plikiem.";
}

XmlInputFile::XmlInputFile(const std::filesystem::path& path) : owned_(std::in_place, path), file_(&*owned_) {
    note_open_failure();
}

XmlInputFile::XmlInputFile(InputFile& file) : file_(&file) {
    note_open_failure();
    if (open_failure_) return;
    std::error_code error;
    file.rewind(error);
    if (error) open_failure_ = input_error("Nie mozna odczytac pliku: " + os_error_text(error.value(), file.path()));
}

void XmlInputFile::note_open_failure() {
    if (file_->is_open()) return;
    const std::error_code& error = file_->open_error();
    open_failure_ = input_error("Nie mozna odczytac pliku: " + (error ? os_error_text(error.value(), file_->path())
                                                                      : not_a_regular_file_text(file_->path())));
}

// The screen state before a block is the one after the block before it, so a block the
// reading thread found refused is screened again here in the parser's pieces, which stops
// the parser at the same piece as screening every piece here would.
int XmlInputFile::read_block(void* input, char* buffer, int length) {
    auto& self = *static_cast<XmlInputFile*>(input);
    if (self.ahead_) return self.read_ahead_block(buffer, static_cast<std::size_t>(length));
    std::error_code error;
    const std::size_t got = self.file_->read(buffer, static_cast<std::size_t>(length), error);
    if (error) return -1;
    if (got == 0) return self.screen_.finish() ? -1 : 0;
    self.screen_.feed(std::string_view(buffer, got));
    // A refused block never reaches the parser.
    return self.screen_.refused() ? -1 : static_cast<int>(got);
}

// The pieces the parser asks for are cut from the blocks read ahead, as many bytes as a read
// of the file would give. The screen state before a block is the one after the block before
// it, so a block the reading thread found refused is screened again here piece by piece,
// which stops the parser at the same piece as a reading on this thread alone.
int XmlInputFile::read_ahead_block(char* buffer, std::size_t length) {
    if (file_->refuse_if_stopped()) return -1;
    std::size_t given = 0;
    std::uint64_t position = 0;
    while (given < length) {
        if (current_ == nullptr) {
            current_ = &ahead_->next();
            taken_ = 0;
        }
        const ReadAhead::Block& block = *current_;
        if (block.failure) {
            failure_ = block.failure;
            return -1;
        }
        if (block.error) return -1;
        if (taken_ == block.size) {
            if (block.last()) break;
            screen_ = block.screen_after;
            ahead_->release();
            current_ = nullptr;
            continue;
        }
        const std::size_t piece = std::min(length - given, block.size - taken_);
        std::memcpy(buffer + given, block.bytes.data() + taken_, piece);
        if (block.refused) screen_.feed(std::string_view(block.bytes.data() + taken_, piece));
        taken_ += piece;
        given += piece;
        position = block.end_position - (block.size - taken_);
        if (screen_.refused()) break;
    }
    if (given == 0) return screen_.finish() ? -1 : 0;
    file_->note_position(position);
    return screen_.refused() ? -1 : static_cast<int>(given);
}

void XmlInputFile::end_reading_ahead() {
    if (current_ != nullptr && !current_->refused && !current_->error && !current_->failure) {
        screen_.feed(std::string_view(current_->bytes.data(), taken_));
    }
    current_ = nullptr;
    ahead_.reset();
}

// libxml2 reports a failed decoding without the parser's context, so it reaches only the
// thread's structured handler, which parse() points here while it runs.
void XmlInputFile::note_library_error(void* input, xmlError* error) {
    auto& self = *static_cast<XmlInputFile*>(input);
    if (error == nullptr || error->domain != XML_FROM_I18N || self.undecodable_) return;
    std::string bytes;
    if (error->message != nullptr) {
        const std::string_view message(error->message);
        if (auto at = message.find("0x"); at != std::string_view::npos) bytes = std::string(message.substr(at));
        while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == ' ')) bytes.pop_back();
    }
    std::string encoding;
    const xmlParserCtxt* context = self.parsing_;
    if (context != nullptr && context->input != nullptr && context->input->buf != nullptr &&
        context->input->buf->encoder != nullptr && context->input->buf->encoder->name != nullptr) {
        encoding = context->input->buf->encoder->name;
    } else if (context != nullptr && context->encoding != nullptr) {
        encoding = reinterpret_cast<const char*>(context->encoding);
    }
    XmlError entry = input_error(undecodable_text(bytes, encoding));
    entry.code = error->code;
    entry.type_name = std::string(xml_error_type_name(error->code));
    entry.domain = XML_FROM_I18N;
    if (context != nullptr && context->input != nullptr) entry.line = context->input->line;
    self.undecodable_ = std::move(entry);
}

XmlDocument XmlInputFile::parse(xmlParserCtxt* context, int options) {
    if (open_failure_) return nullptr;
    // The thread's handler is put back however the parse ends.
    struct RestoreHandler {
        xmlStructuredErrorFunc handler = xmlStructuredError;
        void* data = xmlStructuredErrorContext;
        ~RestoreHandler() { xmlSetStructuredErrorFunc(data, handler); }
    } restore;
    parsing_ = context;
    xmlSetStructuredErrorFunc(this, note_library_error);
    const std::string address = utf8_of(file_->path());
    struct EndReadingAhead {
        XmlInputFile& input;
        ~EndReadingAhead() { input.end_reading_ahead(); }
    } end_reading{*this};
    if (file_->size() >= READ_AHEAD_FROM_BYTES) ahead_.emplace(*file_, screen_);
    XmlDocument document(xmlCtxtReadIO(context, read_block, keep_open, this, address.c_str(), nullptr, options));
    end_reading_ahead();
    parsing_ = nullptr;
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    return document;
}

std::optional<XmlError> XmlInputFile::refusal(const std::vector<XmlError>& parser_log) {
    if (auto reason = screen_.finish()) return reason;
    if (!undecodable_) return std::nullopt;
    XmlError entry = *undecodable_;
    // The parser stops where the decoded text ends, which is where the bytes were.
    for (auto it = parser_log.rbegin(); it != parser_log.rend(); ++it) {
        if (it->level == XML_ERR_FATAL && it->line > 0) {
            entry.line = it->line;
            entry.column = it->column;
            break;
        }
    }
    return entry;
}

}  // namespace veltrona::platform
