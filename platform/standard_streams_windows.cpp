#include "platform/standard_streams.h"

namespace veltrona::platform {

// A Windows process started without a standard stream gets no descriptor numbers reused for
// its own files from the standard streams' places (the C runtime keeps 0 to 2 for them).
void hold_closed_standard_streams() noexcept {}

}  // namespace veltrona::platform
