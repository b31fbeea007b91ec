/*
 * Turns failures into short texts for users: an errno value with the quoted path it concerns, or
 * an exception's dynamic type cut down to its bare name.
 */
#include "platform/errors.h"

#include "platform/text.h"
#include "platform/utf8_path.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <typeinfo>

namespace veltrona::platform {

std::string os_error_text(int error_number, const std::filesystem::path& path) {
    return "[Errno " + std::to_string(error_number) + "] " + std::strerror(error_number) + ": " +
           quoted(utf8_of(path));
}

std::string exception_type_name(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, so its owner releases it with free, not delete.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                          &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Drop namespaces and template arguments: the bare type name is what a user can report.
    if (auto angle = name.find('<'); angle != std::string::npos) name.erase(angle);
    // Runs after the template arguments are cut, since they may hold "::" too: "a::Box<b::C>"
    // becomes "a::Box", then "Box".
    if (auto colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
    return name;
}

}  // namespace veltrona::platform
