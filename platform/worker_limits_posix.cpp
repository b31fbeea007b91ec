/*
 * Lowers a wanted number of workers to what the soft limits on descriptors and memory allow. Each
 * limit that is set goes through room_for together with the current use read from /proc, and the
 * smallest result wins, but at least 1.
 */
#include "platform/worker_limits.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

namespace veltrona::platform {
namespace {

std::optional<std::size_t> soft_limit(int resource) {
    struct rlimit limit {};
    // A limit that cannot be read is treated like no limit, so it does not lower the count.
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return static_cast<std::size_t>(limit.rlim_cur);
}

// Descriptors open now; the limit alone when they cannot be counted.
std::size_t open_descriptors() {
    std::error_code error;
    std::size_t count = 0;
    for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end; it.increment(error))
        ++count;
    return error ? 0 : count;
}

// The address space the process takes now (the first figure of /proc/self/statm, in pages).
std::size_t address_space_in_use() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    if (!(statm >> pages)) return 0;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

std::size_t room_for(std::size_t limit, std::size_t in_use, std::size_t kept, std::size_t per_worker) {
    const std::size_t taken = in_use + kept;
    // The comparison keeps the unsigned subtraction from wrapping. With a limit of 1024, 10 in
    // use, 32 kept and 4 per worker, 982 / 4 gives 245.
    return limit > taken ? (limit - taken) / per_worker : 0;
}

}  // namespace

std::size_t workers_within_limits(std::size_t wanted) {
    std::size_t workers = wanted;
    if (auto descriptors = soft_limit(RLIMIT_NOFILE))
        workers = std::min(workers, room_for(*descriptors, open_descriptors(), DESCRIPTORS_KEPT, DESCRIPTORS_PER_WORKER));
    // The data limit too is compared with the whole address space in use, which errs towards fewer
    // workers.
    for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        if (auto bytes = soft_limit(resource))
            workers = std::min(workers, room_for(*bytes, address_space_in_use(), BYTES_KEPT, BYTES_PER_WORKER));
    }
    return std::max<std::size_t>(workers, 1);
}

}  // namespace veltrona::platform
