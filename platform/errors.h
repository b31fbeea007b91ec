#pragma once
// Texts that describe failures the way users see them.

#include <exception>
#include <filesystem>
#include <string>

namespace veltrona::platform {

// The operating system's description of a failed operation on a file, naming the file:
// "[Errno 2] No such file or directory: '/tmp/a.xml'".
std::string os_error_text(int error_number, const std::filesystem::path& path);

// Short name of an exception's dynamic type ("runtime_error", "DecimalOverflow").
std::string exception_type_name(const std::exception& error);

}  // namespace veltrona::platform
