#include "platform/standard_streams.h"

#include "platform/output_file.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

namespace veltrona::platform {

// A Windows process started without a standard stream gets no descriptor numbers reused for
// its own files from the standard streams' places (the C runtime keeps 0 to 2 for them).
void hold_closed_standard_streams() noexcept {}

bool standard_error_is_terminal() noexcept { return _isatty(_fileno(stderr)) != 0; }

void copy_standard_input(const std::filesystem::path& target) {
    // Text mode would turn CR LF into LF and stop at Ctrl+Z: the document is read as bytes.
    _setmode(_fileno(stdin), _O_BINARY);
    OutputFile out(target);
    std::vector<char> block(1 << 20);
    for (;;) {
        const std::size_t got = std::fread(block.data(), 1, block.size(), stdin);
        out.write(std::string_view(block.data(), got));
        if (got < block.size()) {
            if (std::ferror(stdin)) throw std::system_error(std::make_error_code(std::errc::io_error), "standardowe wejście");
            break;
        }
    }
    out.commit();
}

}  // namespace veltrona::platform
