#pragma once
// Handing a local file to the user's default web browser.

#include <filesystem>
#include <string>

namespace veltrona::platform {

// "file:///home/a%20b/raport.html": the absolute path with every byte outside the
// unreserved set and "/" percent-encoded.
std::string file_uri(const std::filesystem::path& path);

// Starts the desktop's opener for `uri` (xdg-open) as a separate program, with the
// address as its only argument; never through a shell. Returns false when it can't start.
bool open_in_browser(const std::string& uri);

}  // namespace veltrona::platform
