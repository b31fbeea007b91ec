#include "platform/narrow_path.h"

#include "platform/utf8_path.h"

namespace veltrona::platform {

// The C runtime takes the bytes of a name as they are.
std::optional<std::string> narrow_folder_name(const std::filesystem::path& folder) { return utf8_of(folder); }

}  // namespace veltrona::platform
