#include "platform/temporary_mark.h"

#include <sys/xattr.h>

namespace veltrona::platform {

void clear_own_temporary_mark(int fd) noexcept {
    // The extended attribute mark_own_temporary sets (leftovers_posix.cpp).
    ::fremovexattr(fd, "user.veltrona.temporary");
}

}  // namespace veltrona::platform
