/*
 * Starts an opener program with a URI as its argument and reports a nonzero end through a callback
 * from a detached thread.
 */
#include "platform/browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#include <vector>

extern char** environ;

namespace veltrona::platform {

bool open_in_browser(const std::string& uri, std::function<void(int status)> on_failure, const std::string& program) {
    // A local copy, because the argument list takes non-const pointers; it serves as argv[0], and
    // a null pointer must end the list.
    std::string name = program;
    std::vector<char*> arguments = {name.data(), const_cast<char*>(uri.c_str()), nullptr};
    pid_t child = 0;
    if (::posix_spawnp(&child, name.c_str(), nullptr, nullptr, arguments.data(), environ) != 0) return false;
    // The opener may outlive the call; a background thread reaps it.
    std::thread([child, on_failure = std::move(on_failure)] {
        int status = 0;
        if (::waitpid(child, &status, 0) != child) return;
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (code != 0 && on_failure) on_failure(code);
    }).detach();
    return true;
}

}  // namespace veltrona::platform
