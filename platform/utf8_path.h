#pragma once
// Paths to and from the program's UTF-8 text. The narrow conversions of
// std::filesystem::path follow the system's code page on Windows, which loses Polish
// letters (or throws on them); these keep every letter on every system. Every path that
// comes from text (arguments, Tcl, files) and every path shown as text goes through them.

#include <filesystem>
#include <string>
#include <string_view>

namespace veltrona::platform {

std::filesystem::path path_of_utf8(std::string_view text);
std::string utf8_of(const std::filesystem::path& path);
// With '/' between the parts on every system (names inside archives and manifests).
std::string generic_utf8_of(const std::filesystem::path& path);

}  // namespace veltrona::platform
