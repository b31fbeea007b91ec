/*
 * Turns a local path into a file URI, and starts an opener program on a URI while a detached
 * thread waits for its exit status.
 */
#include "platform/browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#include <vector>

extern char** environ;

namespace veltrona::platform {

std::string file_uri(const std::filesystem::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = std::filesystem::absolute(path).lexically_normal().string();
    std::string uri = "file://";
    // Bytes are taken as unsigned so that the shift gives an index from 0 to 15: a space, 0x20,
    // becomes %20, and 0xC5 becomes %C5.
    for (unsigned char byte : text) {
        bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                     byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
        if (plain) {
            uri += static_cast<char>(byte);
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 15];
        }
    }
    return uri;
}

bool open_in_browser(const std::string& uri, std::function<void(int status)> on_failure, const std::string& program) {
    std::string name = program;
    std::vector<char*> arguments = {name.data(), const_cast<char*>(uri.c_str()), nullptr};
    pid_t child = 0;
    // posix_spawnp returns an error number directly, so any value but 0 means that no opener was
    // started.
    if (::posix_spawnp(&child, name.c_str(), nullptr, nullptr, arguments.data(), environ) != 0) return false;
    // The opener may outlive the call; a background thread reaps it.
    std::thread([child, on_failure = std::move(on_failure)] {
        int status = 0;
        if (::waitpid(child, &status, 0) != child) return;
        // An opener killed by a signal counts as 128 plus the signal number, so SIGKILL gives 137.
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (code != 0 && on_failure) on_failure(code);
    }).detach();
    return true;
}

}  // namespace veltrona::platform
