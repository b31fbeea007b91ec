#pragma once
// Handing a local file to the user's default web browser.

#include <filesystem>
#include <functional>
#include <string>

namespace veltrona::platform {

// "file:///home/a%20b/raport.html": the absolute path with every byte outside the
// unreserved set and "/" percent-encoded.
std::string file_uri(const std::filesystem::path& path);

// Starts the desktop's opener for `uri` (`program`, xdg-open unless told otherwise) as a
// separate program, with the address as its only argument; never through a shell. Returns
// false when it can't start. An opener that starts but ends with a status other than 0
// (xdg-open when no browser can be started) calls `on_failure` with that status, on a
// background thread.
bool open_in_browser(const std::string& uri, std::function<void(int status)> on_failure = {},
                     const std::string& program = "xdg-open");

}  // namespace veltrona::platform
