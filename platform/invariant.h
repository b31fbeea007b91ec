#pragma once
// VELTRONA_INVARIANT(condition): a condition the code relies on and documents. Checked in the
// sanitizer and fuzz builds (VELTRONA_CHECK_INVARIANTS), where a broken one ends the process
// with the condition and its place on the error stream; free in the programs users run.

#if defined(VELTRONA_CHECK_INVARIANTS)
#include <cstdio>
#include <cstdlib>

namespace veltrona::platform {

[[noreturn]] inline void invariant_broken(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    std::abort();
}

}  // namespace veltrona::platform

#define VELTRONA_INVARIANT(condition) \
    ((condition) ? static_cast<void>(0) : ::veltrona::platform::invariant_broken(#condition, __FILE__, __LINE__))
#else
#define VELTRONA_INVARIANT(condition) static_cast<void>(sizeof((condition) ? 1 : 0))
#endif
