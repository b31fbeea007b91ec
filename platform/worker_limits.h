#pragma once
// How many worker threads the limits set on this process leave room for: each worker keeps
// a few files open (its document, the spools of its result) and needs memory for its parse
// and its stack, and a run that starts more of them than the limits allow turns valid files
// into errors ("Too many open files") or cannot start at all.

#include <cstddef>

namespace veltrona::platform {

// Descriptors one worker may hold at once, and those kept for the rest of the program.
inline constexpr std::size_t DESCRIPTORS_PER_WORKER = 4;
inline constexpr std::size_t DESCRIPTORS_KEPT = 32;
// Address space one worker may take (its stack, libxml2's parse of one document, its
// result's pieces, and the stack and malloc arena of the thread that reads a large file
// ahead of its parser), and what is kept for the rest of the program.
inline constexpr std::size_t BYTES_PER_WORKER = std::size_t{96 + 72} << 20;
inline constexpr std::size_t BYTES_KEPT = std::size_t{256} << 20;

// `wanted`, or fewer when the process's limits on open descriptors or on its address space
// leave room for fewer workers beside what the process already uses; never less than 1.
std::size_t workers_within_limits(std::size_t wanted);

}  // namespace veltrona::platform
