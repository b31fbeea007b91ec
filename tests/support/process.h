#pragma once
// Runs a real program and captures what it printed and its exit status.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace veltrona::testing {

struct ProcessOutcome {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Runs `program` with `arguments` in `working_folder` (current one when empty), with the
// given environment variables set on top of the current environment. Standard input is
// `standard_input` when given, otherwise empty.
ProcessOutcome run_process(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& working_folder = {},
                           const std::map<std::string, std::string>& environment = {},
                           const std::string& standard_input = {});

// Runs `body` in a forked child of this process; returns its exit code (98 when it threw),
// or 128 + signal.
int in_child(const std::function<int()>& body);

}  // namespace veltrona::testing
