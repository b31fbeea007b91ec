#include "platform/xml_input.h"

#include "platform/errors.h"
#include "platform/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

std::string not_a_regular_file_text(const std::filesystem::path& path) {
    return quoted(path.string()) + " nie jest zwykłym plikiem.";
}

XmlInputFile::XmlInputFile(const std::filesystem::path& path) : path_(path) {
    // Without O_NONBLOCK, opening a pipe with no writer would wait for one.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) {
        open_failure_ = input_error("Nie mozna odczytac pliku: " + os_error_text(errno, path));
        return;
    }
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
        open_failure_ = input_error("Nie mozna odczytac pliku: " + os_error_text(errno, path));
    } else if (!S_ISREG(status.st_mode)) {
        open_failure_ = input_error("Nie mozna odczytac pliku: " + not_a_regular_file_text(path));
    } else {
        // A regular file reads the same with or without O_NONBLOCK; blocking keeps it plain.
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
        return;
    }
    ::close(fd_);
    fd_ = -1;
}

XmlInputFile::~XmlInputFile() {
    if (fd_ >= 0) ::close(fd_);
}

int XmlInputFile::read_block(void* input, char* buffer, int length) {
    auto& self = *static_cast<XmlInputFile*>(input);
    for (;;) {
        const ssize_t got = ::read(self.fd_, buffer, static_cast<std::size_t>(length));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) return self.screen_.finish() ? -1 : 0;
        self.screen_.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
        // A refused block never reaches the parser.
        return self.screen_.refused() ? -1 : static_cast<int>(got);
    }
}

XmlDocument XmlInputFile::parse(xmlParserCtxt* context, int options) {
    if (fd_ < 0) return nullptr;
    return XmlDocument(xmlCtxtReadIO(context, read_block, keep_open, this, path_.c_str(), nullptr, options));
}

}  // namespace veltrona::platform
