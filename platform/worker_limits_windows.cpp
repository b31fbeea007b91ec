#include "platform/worker_limits.h"

#include <algorithm>

namespace veltrona::platform {
namespace {

// The C runtime's table of low-level files (_wopen) holds this many; Windows sets no
// per-process limit on address space that a run could meet before the system's own.
constexpr std::size_t RUNTIME_FILES = 8192;

}  // namespace

std::size_t workers_within_limits(std::size_t wanted) {
    const std::size_t room = (RUNTIME_FILES - DESCRIPTORS_KEPT) / DESCRIPTORS_PER_WORKER;
    return std::max<std::size_t>(std::min(wanted, room), 1);
}

}  // namespace veltrona::platform
