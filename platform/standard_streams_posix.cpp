/*
 * Fills the places of closed standard streams and copies standard input to a file with plain POSIX
 * calls. hold_closed_standard_streams() has to run before the program opens files of its own,
 * because one opened earlier may already have taken a closed stream's number.
 */
#include "platform/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/output_file.h"

#include <cerrno>
#include <system_error>
#include <vector>

namespace veltrona::platform {

void hold_closed_standard_streams() noexcept {
    for (int stream = 0; stream <= 2; ++stream) {
        // Only EBADF means that the descriptor is closed; an open stream is left as it is.
        if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
        // Opened for reading only: writing to it fails with EBADF, as on the closed stream.
        const int held = ::open("/dev/null", O_RDONLY);
        // open() returns the lowest free number, so going upwards from 0 it normally lands on
        // `stream` itself and must then stay open.
        if (held >= 0 && held != stream) {
            ::dup2(held, stream);
            ::close(held);
        }
    }
}

bool standard_error_is_terminal() noexcept { return ::isatty(2) == 1; }

void copy_standard_input(const std::filesystem::path& target) {
    OutputFile out(target);
    std::vector<char> block(1 << 20);
    for (;;) {
        const ssize_t got = ::read(0, block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw std::system_error(errno, std::generic_category(), "standardowe wejście");
        if (got == 0) break;
        out.write(std::string_view(block.data(), static_cast<std::size_t>(got)));
    }
    // Reached only at the end of input; a read error throws before the commit.
    out.commit();
}

}  // namespace veltrona::platform
