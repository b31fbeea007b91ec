/*
 * Forks children and turns their wait status into one number. One function replaces the child with
 * another program and collects its output through temporary files; the other runs a callable
 * inside the forked copy.
 */
#include "support/process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace veltrona::testing {
namespace {

// Rewinds first, because the child's writes moved the offset that both processes share. The
// descriptor is closed here, so it can be read only once.
std::string slurp_descriptor(int fd) {
    std::string text;
    ::lseek(fd, 0, SEEK_SET);
    char buffer[65536];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
    ::close(fd);
    return text;
}

// With its name removed, the file lasts only until the last descriptor to it closes.
int anonymous_file() {
    char name[] = "/tmp/veltrona-test-output-XXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    ::unlink(name);
    return fd;
}

}  // namespace

ProcessOutcome run_process(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& working_folder, const std::map<std::string, std::string>& environment,
                           const std::string& standard_input) {
    // Files take output of any length while the parent just waits; an unread pipe would fill and
    // block the child.
    int out_fd = anonymous_file();
    int err_fd = anonymous_file();
    pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::dup2(out_fd, 1);
        ::dup2(err_fd, 2);
        // `standard_input` is a path, not the text itself. It is opened before chdir, so a
        // relative path starts from the caller's folder, whereas a relative `program` starts from
        // the new one.
        int input_fd = ::open(standard_input.empty() ? "/dev/null" : standard_input.c_str(), O_RDONLY);
        ::dup2(input_fd, 0);
        if (!working_folder.empty() && ::chdir(working_folder.c_str()) != 0) ::_exit(126);
        for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int raw = 0;
    // Tries again when a signal interrupts the wait.
    while (::waitpid(child, &raw, 0) < 0) {
    }
    ProcessOutcome outcome;
    // A child killed by signal 9 gives 137.
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    outcome.out = slurp_descriptor(out_fd);
    outcome.err = slurp_descriptor(err_fd);
    return outcome;
}

int in_child(const std::function<int()>& body) {
    pid_t child = ::fork();
    if (child == 0) {
        int code = 99;
        // An exception must not leave this block, or the child would go on running the caller's
        // code as a second copy.
        try {
            code = body();
        } catch (...) {
            code = 98;
        }
        ::_exit(code);
    }
    int raw = 0;
    while (::waitpid(child, &raw, 0) < 0) {
    }
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

}  // namespace veltrona::testing
