#include "platform/xml_input.h"

#include "platform/errors.h"
#include "platform/text.h"
#include "platform/utf8_path.h"

#include <cerrno>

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

int XmlInputFile::read_block(void* input, char* buffer, int length) {
    auto& self = *static_cast<XmlInputFile*>(input);
    std::error_code error;
    const std::size_t got = self.file_->read(buffer, static_cast<std::size_t>(length), error);
    if (error) return -1;
    if (got == 0) return self.screen_.finish() ? -1 : 0;
    self.screen_.feed(std::string_view(buffer, got));
    // A refused block never reaches the parser.
    return self.screen_.refused() ? -1 : static_cast<int>(got);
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
    XmlDocument document(xmlCtxtReadIO(context, read_block, keep_open, this, address.c_str(), nullptr, options));
    parsing_ = nullptr;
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
