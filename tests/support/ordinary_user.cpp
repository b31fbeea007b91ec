#include "support/ordinary_user.h"

#include "support/files.h"
#include "support/process.h"

#include <string>

namespace veltrona::testing {

bool ordinary_user_reaches_the_program() {
    const std::string as_nobody = "/usr/bin/setpriv";
    const auto reaches = [&](const char* test, const std::filesystem::path& path) {
        return run_process(as_nobody, {"--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/test", test,
                                       path.string()})
                   .status == 0;
    };
    return reaches("-x", VELTRONA_BINARY) && reaches("-r", official_schema());
}

}  // namespace veltrona::testing
